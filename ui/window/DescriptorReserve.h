#pragma once

// A few file descriptors held back for what the toolkit opens at the
// process's descriptor limit. At the limit a new window's or a grown
// window's pixels hang the program: their shared memory comes from the X
// server as a descriptor, which the X library cannot take and then waits
// for the reply for ever. A thread the toolkit starts (the open dialog's)
// needs one for its event dispatcher, and without it GLib ends the program.
// So the reserve is given back while a window is exposed or resized and
// while a scope of Lent lasts, and taken again afterwards. On Windows,
// where none of this needs a descriptor, everything here does nothing.
namespace DescriptorReserve {

// Descriptors the open dialog needs at once, measured: its thread, its
// folder watch and listing, the type and icon caches, its pixels.
inline constexpr int DialogNeeds = 8;
// A message box: its pixels, the keyboard's compose table.
inline constexpr int MessageBoxNeeds = 2;

// Takes the reserve and watches the application's windows. Best before the
// application object is made: the reserve then has the lowest descriptors,
// which a limit lowered later on still covers.
void install();

// While one lives, the reserve is given back, for what is done in its scope.
class Lent {
public:
    Lent();
    ~Lent();
    Lent(const Lent &) = delete;
    Lent &operator=(const Lent &) = delete;
};

// Whether `count` more descriptors (at most the reserve's size) can be
// opened now: within a Lent scope, the reserve's among them.
bool hasRoom(int count);

} // namespace DescriptorReserve
