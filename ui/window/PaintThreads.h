#pragma once

// Qt's raster engine fills large areas in parts on the global thread pool,
// which starts its threads as paints ask for them and ends them after 30 s
// without work. A thread's start needs a file descriptor for its event
// dispatcher: at the process's descriptor limit GLib ends the program there,
// and a start that fails outright loses the part, so that the paint (and, at
// exit, the pool) waits for it for ever. Started once, at the start of the
// program, and kept, the threads make every later paint need neither.
// After the application object is made; before the first paint.
void KeepPaintThreads();
