#include "ChartHelp.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

QList<HelpEntry> ChartHelpEntries()
{
    return {
        {u"Mausrad, + (auch =) und −"_s, u"Zeitachse zoomen"_s},
        {u"Mausrad über einer Werteachse"_s, u"nur diese Achse zoomen"_s},
        {u"Ziehen mit der linken Maustaste"_s, u"auf den gezogenen Bereich zoomen"_s},
        {u"Ziehen mit der mittleren Maustaste, Strg + Ziehen, ← →"_s, u"verschieben"_s},
        {u"Pos1, Ende"_s, u"zum Anfang, zum Ende"_s},
        {u"Rücktaste"_s, u"vorige Ansicht samt ihren Achsen"_s},
        {u"Doppelklick, Esc"_s, u"ganze Aufzeichnung, alle Achsen wie nach dem Laden"_s},
        {u"Übersicht unter der Zeitachse ziehen oder klicken"_s, u"Ausschnitt verschieben"_s},
        {u"Umschalt + Ziehen, M"_s, u"Spanne messen (M: in der Mitte der Ansicht)"_s},
        {u"Ziehen an einem Rand der Spanne"_s, u"den Rand verschieben"_s},
        {u"Umschalt + Ziehen in der Spanne, Umschalt + ← →"_s, u"Spanne verschieben"_s},
        {u"Strg + Umschalt + ← →"_s, u"Ende der Spanne verschieben"_s},
        {u"Entf, Umschalt + Klick"_s, u"Spanne löschen"_s},
        {u"Klick auf die Legende, 1 bis 4"_s, u"Z, x, V, h aus- und einblenden"_s},
        {u"Linien"_s, u"Z dünn, x gestrichelt, V breit mit weißem, h breit mit dunklem Rand"_s},
        {u"„Höhe“ oder „Geschwindigkeit“ ausgeschaltet"_s,
         u"h bzw. V nicht gezeichnet; Legende, Ablesung und Spanne sagen „aus“"_s},
        {u"Zeiger über dem Diagramm"_s,
         u"Min und Max je Reihe in der Pixelspalte mit Zeit; nah: ein Datensatz"_s},
        {u"Strg + ← →"_s, u"Ablesung um eine Pixelspalte oder einen Datensatz verschieben"_s},
        {u"N, Umschalt + N"_s, u"größte Beschleunigung, dann Min und Max je Reihe, vor / zurück"_s},
        {u"Tab"_s, u"Tastaturfokus zum Diagramm, ein Rahmen zeigt ihn"_s},
        {u"Datei auf das Fenster ziehen"_s, u"laden wie mit „Datei Laden“, als Kopie"_s},
        {u"F1, ?"_s, u"diese Hilfe; die nächste Taste oder ein Klick schließt sie"_s},
    };
}

QString ChartHelpText()
{
    QStringList lines;
    for (const HelpEntry &entry : ChartHelpEntries())
        lines.append(entry.action + u": "_s + entry.effect);
    return lines.join(u"; "_s);
}

QString MemoryShortageText()
{
    return u"Für das Neuzeichnen reicht der Arbeitsspeicher nicht: Das Diagramm zeigt weiter "
           u"die letzte Zeichnung."_s;
}
