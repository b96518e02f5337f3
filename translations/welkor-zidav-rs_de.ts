<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>station::SettingsFields</name>
    <message>
        <location filename="../station/SettingsFields.cpp" line="+34"/>
        <source>%1: %2 is not a whole number from %3 to %4%5</source>
        <extracomment>%1: a field as the file names it (&quot;comm.address&quot;), %2: the value given, %3 and %4: the range, %5: the unit or nothing</extracomment>
        <translation>%1: %2 ist keine ganze Zahl von %3 bis %4%5</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1: %2 is not one of %3</source>
        <extracomment>%1: a field as the file names it, %2: the value given, %3: the values allowed (&quot;8N1, 8E1&quot;)</extracomment>
        <translation>%1: %2 ist keiner der Werte %3</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1: unknown field (fields: %2)</source>
        <extracomment>%1: a field as the file names it (&quot;comm.extra&quot;), %2: the fields the block has</extracomment>
        <translation>%1: unbekanntes Feld (Felder: %2)</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1: %2 is not a number of degrees from 0 to 360</source>
        <extracomment>%1: a field as the file names it (&quot;c.north&quot;), %2: the value given</extracomment>
        <translation>%1: %2 ist keine Gradzahl von 0 bis 360</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1: %2 is not a text</source>
        <extracomment>%1: a field as the file names it (&quot;a.name&quot;), %2: the value given</extracomment>
        <translation>%1: %2 ist kein Text</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1: %2 is not a name of at most %3 characters of code 32 to 126</source>
        <extracomment>%1: a field as the file names it (&quot;a.name&quot;), %2: the value given, %3: the greatest length</extracomment>
        <translation>%1: %2 ist kein Name aus höchstens %3 Zeichen mit den Codes 32 bis 126</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1: missing</source>
        <extracomment>%1: a field as the file names it (&quot;comm.address&quot;): the file lacks it</extracomment>
        <translation>%1: fehlt</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>%1: refused by the field tests: %2</source>
        <extracomment>%1: a settings block as the file names it (&quot;comm&quot;), %2: short codes of the fields the program&apos;s own checks refused (&quot;1,6,&quot;)</extracomment>
        <translation>%1: von den Feldprüfungen abgelehnt: %2</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>the station holds %1, out of range %2 to %3</source>
        <extracomment>After a field&apos;s name (&quot;comm.timeout: &quot;): what a read block holds; %1: the value, %2 and %3: the range</extracomment>
        <translation>die Station enthält %1, außerhalb des Bereichs %2 bis %3</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>the station holds code %1, which is none</source>
        <extracomment>After a field&apos;s name (&quot;comm.word: &quot;): the block holds a code that names no value; %1: the code</extracomment>
        <translation>die Station enthält den Code %1, der keinem Wert entspricht</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>the station holds code %1, no sensor of this channel</source>
        <extracomment>After &quot;a.type: &quot;: the block holds a code that is no sensor of the channel; %1: the code</extracomment>
        <translation>die Station enthält den Code %1, keinen Sensor dieses Kanals</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>the station holds %1, beyond 360 degrees</source>
        <extracomment>After &quot;c.north: &quot;: the north calibration the block holds; %1: degrees</extracomment>
        <translation>die Station enthält %1, mehr als 360 Grad</translation>
    </message>
</context>
<context>
    <name>station::SettingsFile</name>
    <message>
        <location filename="../station/SettingsFile.cpp" line="+24"/>
        <source>not a regular file</source>
        <extracomment>Why a settings file was not written: the name is a named pipe, a device or a folder</extracomment>
        <translation>keine reguläre Datei</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1: missing from the file</source>
        <extracomment>%1: a settings block as the file names it (&quot;comm&quot;, &quot;a&quot;): the file lacks it</extracomment>
        <translation>%1: fehlt in der Datei</translation>
    </message>
</context>
<context>
    <name>support::TfDebug</name>
    <message>
        <location filename="../support/uDebug.cpp" line="+30"/>
        <source>Save trace</source>
        <extracomment>Title of the file dialog of Save trace…, and of its error message</extracomment>
        <translation>Mitschnitt speichern</translation>
    </message>
    <message>
        <location line="+128"/>
        <source>Traces (*.trace);;All files (*)</source>
        <extracomment>File types of Save trace…&apos;s file dialog: the patterns in parentheses stay as they are</extracomment>
        <translation>Mitschnitte (*.trace);;Alle Dateien (*)</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>The trace could not be saved: %1</source>
        <extracomment>%1: the file&apos;s name and the system&apos;s reason</extracomment>
        <translation>Der Mitschnitt konnte nicht gespeichert werden: %1</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Copy</source>
        <extracomment>Context menu of the trace lines: copies the current line</extracomment>
        <translation>Kopieren</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Copy all</source>
        <extracomment>Context menu of the trace lines: copies the whole trace</extracomment>
        <translation>Alles kopieren</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Save trace…</source>
        <extracomment>Context menu of the trace lines: saves the trace (the record of the exchanges with the station) to a file</extracomment>
        <translation>Mitschnitt speichern…</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Trace lines</source>
        <extracomment>The list of the trace&apos;s lines, for screen readers</extracomment>
        <translation>Zeilen des Mitschnitts</translation>
    </message>
</context>
<context>
    <name>ui::TCsvRecorder</name>
    <message>
        <location filename="../ui/CsvRecorder.cpp" line="+63"/>
        <source>the file is not open for recording</source>
        <extracomment>Why a recording could not go on: its file is no longer open</extracomment>
        <translation>die Datei ist nicht zur Aufzeichnung geöffnet</translation>
    </message>
</context>
<context>
    <name>ui::TTranslations</name>
    <message>
        <location filename="../ui/Translations.cpp" line="+23"/>
        <source>EN</source>
        <extracomment>The caption of this language in the language list: its short name in two capitals, as &quot;EN&quot; for English (the list is 41 pixels wide)</extracomment>
        <translation>DE</translation>
    </message>
</context>
<context>
    <name>ui::TWelkorZidavRS</name>
    <message>
        <location filename="../ui/Languages.cpp" line="+39"/>
        <source>Actual &amp;values</source>
        <extracomment>Tab of the live values; the letter after &amp; is its Alt key</extracomment>
        <translation>Aktuelle &amp;Werte</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Language</source>
        <extracomment>Name of the language list for screen readers</extracomment>
        <translation>Sprache</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Debug window</source>
        <extracomment>Name and tooltip of the &quot;*&quot; that opens the debug window (the trace of the exchanges)</extracomment>
        <translation>Debug-Fenster</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>%1 – simulated station</source>
        <extracomment>Window title; %1: the program&apos;s name and version</extracomment>
        <translation>%1 – simulierte Station</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>%1 – replay of %2</source>
        <extracomment>Window title; %1: the program&apos;s name and version, %2: the name of the trace file whose exchanges are replayed</extracomment>
        <translation>%1 – Wiedergabe von %2</translation>
    </message>
    <message>
        <location filename="../ui/uMainWelkorZidavRS.cpp" line="+217"/>
        <source>The trace file could not be written: %1. It ends there; the debug window holds the whole trace.</source>
        <extracomment>%1: the system&apos;s reason. The trace: the record of the exchanges with the station</extracomment>
        <translation>Die Mitschnittdatei konnte nicht geschrieben werden: %1. Sie endet an dieser Stelle; das Debug-Fenster enthält den ganzen Mitschnitt.</translation>
    </message>
</context>
<context>
    <name>ui::pages::TDevicePanel</name>
    <message>
        <location filename="../ui/pages/DevicePanel.cpp" line="+38"/>
        <source>Vendor Name</source>
        <extracomment>Column title: the maker&apos;s name a USB device gives</extracomment>
        <translation>Hersteller</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Product Name</source>
        <extracomment>Column title: the product name a USB device gives</extracomment>
        <translation>Produkt</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>VID / PID</source>
        <extracomment>Column title: USB vendor and product ids</extracomment>
        <translation>VID / PID</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>USB device id</source>
        <extracomment>Column title: the device&apos;s id in the system (its path)</extracomment>
        <translation>USB-Geräte-ID</translation>
    </message>
    <message>
        <location line="+405"/>
        <source>Re&amp;fresh</source>
        <extracomment>Button: lists the devices again and looks for the station; the letter after &amp; is its Alt key (75 pixels wide, with an icon)</extracomment>
        <translation>Ne&amp;u laden</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Device list</source>
        <extracomment>The device grid has no caption on screen: its name for screen readers</extracomment>
        <translation>Geräteliste</translation>
    </message>
</context>
<context>
    <name>ui::pages::TPageContext</name>
    <message>
        <location filename="../ui/pages/PageContext.cpp" line="+22"/>
        <source>Error reading from device</source>
        <extracomment>Status line: a read of a settings block got no reply</extracomment>
        <translation>Fehler beim Lesen vom Gerät</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Wrong setting length</source>
        <extracomment>Status line: the reply to a read of a settings block has another length than the block; &quot; (5b)&quot; with the length follows</extracomment>
        <translation>Falsche Länge der Einstellungen</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Error reading array</source>
        <extracomment>Status line: a settings block holds values out of range; short codes of the fields follow after a space (&quot;1,6,&quot;)</extracomment>
        <translation>Fehler beim Lesen des Datenblocks</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Error writing to device</source>
        <extracomment>Status line: a write of a settings block failed</extracomment>
        <translation>Fehler beim Schreiben auf das Gerät</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>waiting for confirmation</source>
        <extracomment>Status line, lower case: after &quot;OK , &quot; while the station runs a detection or calibration</extracomment>
        <translation>wartet auf Bestätigung</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Error reading info</source>
        <extracomment>The station&apos;s info text could not be read (&quot;info&quot;: the station&apos;s identity text)</extracomment>
        <translation>Fehler beim Lesen der Info</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Wrong string length</source>
        <translation>Falsche Textlänge</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Error reading S/N</source>
        <extracomment>S/N: serial number</extracomment>
        <translation>Fehler beim Lesen der S/N</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The selected device is from Korvant s.r.o.</source>
        <extracomment>Device status; the maker&apos;s name stays as it is</extracomment>
        <translation>Das gewählte Gerät stammt von Korvant s.r.o.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The selected device is not from Korvant s.r.o.</source>
        <translation>Das gewählte Gerät stammt nicht von Korvant s.r.o.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Welkor Zidav connected and selected</source>
        <extracomment>Device status: Welkor Zidav is the station&apos;s product name</extracomment>
        <translation>Welkor Zidav verbunden und ausgewählt</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Welkor Zidav not connected!</source>
        <translation>Welkor Zidav nicht verbunden!</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Read values</source>
        <extracomment>Status line while a settings block is read</extracomment>
        <translation>Werte werden gelesen</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Write values</source>
        <extracomment>Status line while a settings block is written</extracomment>
        <translation>Werte werden geschrieben</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The selected device is not a Welkor Zidav station</source>
        <translation>Das gewählte Gerät ist keine Welkor-Zidav-Station</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Welkor Zidav does not answer</source>
        <translation>Welkor Zidav antwortet nicht</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Welkor Zidav sends no values</source>
        <extracomment>Device status: the station answers, but none of its channels gives values</extracomment>
        <translation>Welkor Zidav sendet keine Werte</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Interrupted: the station was unplugged</source>
        <extracomment>Status line: a detection or calibration stopped because its station went</extracomment>
        <translation>Abgebrochen: Die Station wurde getrennt</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Not done: the station was unplugged</source>
        <extracomment>Status line: a command waiting for its turn was dropped because its station went</extracomment>
        <translation>Nicht ausgeführt: Die Station wurde getrennt</translation>
    </message>
</context>
<context>
    <name>ui::pages::TSettingsFileMenu</name>
    <message>
        <location filename="../ui/pages/SettingsFileMenu.cpp" line="+34"/>
        <source>Save settings…</source>
        <extracomment>Menu item; also the title of its file dialog</extracomment>
        <translation>Einstellungen speichern…</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Load settings…</source>
        <extracomment>Menu item; also the title of its file dialog</extracomment>
        <translation>Einstellungen laden…</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Settings files (*.json);;All files (*)</source>
        <extracomment>File types of the file dialogs: the patterns in parentheses stay as they are</extracomment>
        <translation>Einstellungsdateien (*.json);;Alle Dateien (*)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No station is selected.</source>
        <translation>Keine Station gewählt.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>A read or write of the settings is running; try again when it is done.</source>
        <translation>Die Einstellungen werden gerade gelesen oder geschrieben; bitte versuchen Sie es danach erneut.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1 could not be written: %2. Nothing was saved; a file of that name stays as it was.</source>
        <extracomment>%1: the file&apos;s name, %2: why (the system&apos;s reason, or a reason below)</extracomment>
        <translation>%1 konnte nicht geschrieben werden: %2. Es wurde nichts gespeichert; eine vorhandene Datei dieses Namens bleibt unverändert.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The station&apos;s settings could not be read (%1); nothing was written.</source>
        <extracomment>%1: what failed (&quot;serial: no reply&quot;, or a block&apos;s name and why)</extracomment>
        <translation>Die Einstellungen der Station konnten nicht gelesen werden (%1); es wurde nichts geschrieben.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Nothing was written.</source>
        <extracomment>The outcome when the user answered No</extracomment>
        <translation>Es wurde nichts geschrieben.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>it is no regular file (a named pipe, a device or a folder)</source>
        <extracomment>Why a file is no settings file: it is a named pipe, a device or a folder</extracomment>
        <translation>es ist keine reguläre Datei (sondern eine benannte Pipe, ein Gerät oder ein Ordner)</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The station&apos;s settings could not be read (%1); nothing was saved.</source>
        <extracomment>%1: what could not be read (a block&apos;s name and why)</extracomment>
        <translation>Die Einstellungen der Station konnten nicht gelesen werden (%1); es wurde nichts gespeichert.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Settings of station %1 saved to %2.</source>
        <extracomment>%1: the station&apos;s serial number, %2: the file&apos;s name</extracomment>
        <translation>Einstellungen der Station %1 in %2 gespeichert.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Settings of station %1 saved to %2. Fields out of range on the station: %3. Loading the file will refuse them until they are corrected in it.</source>
        <extracomment>%1: the station&apos;s serial number, %2: the file&apos;s name, %3: the fields out of range</extracomment>
        <translation>Einstellungen der Station %1 in %2 gespeichert. Felder der Station außerhalb des gültigen Bereichs: %3. Beim Laden der Datei werden sie abgelehnt, bis sie in der Datei korrigiert sind.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>%1 is not a settings file this program reads: %2. Nothing was sent.</source>
        <extracomment>%1: the file&apos;s name, %2: why (a reason below, or the system&apos;s)</extracomment>
        <translation>%1 ist keine Einstellungsdatei, die dieses Programm lesen kann: %2. Es wurde nichts gesendet.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1 holds fields that are not valid, so nothing was sent:
%2</source>
        <extracomment>%1: the file&apos;s name; the fields follow, one a line</extracomment>
        <translation>%1 enthält ungültige Felder, daher wurde nichts gesendet:
%2</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>%1 holds the settings of station %2, but the selected station is %3. Load the settings of the other station onto this one?</source>
        <extracomment>Question; %1: the file&apos;s name, %2 and %3: serial numbers of stations</extracomment>
        <translation>%1 enthält die Einstellungen der Station %2, gewählt ist aber die Station %3. Die Einstellungen der anderen Station in diese laden?</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The station already holds the settings of %1; nothing was written.</source>
        <extracomment>%1: the file&apos;s name</extracomment>
        <translation>Die Station hat bereits die Einstellungen aus %1; es wurde nichts geschrieben.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Write these settings of %1 to station %2?

%3</source>
        <extracomment>Question; %1: the file&apos;s name, %2: the station&apos;s serial number; the changes follow, one a line</extracomment>
        <translation>Diese Einstellungen aus %1 in die Station %2 schreiben?

%3</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Changed, read back and verified: %1.</source>
        <extracomment>%1: the keys of the settings blocks changed, as the file names them (&quot;comm, a&quot;)</extracomment>
        <translation>Geändert, zurückgelesen und geprüft: %1.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Writing block %1 failed (%2). %3</source>
        <extracomment>%1: a settings block&apos;s name, %2: why; what was changed before follows</extracomment>
        <translation>Schreiben von Block %1 fehlgeschlagen (%2). %3</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Changed before the failure: %1.</source>
        <extracomment>%1: the names of the settings blocks changed</extracomment>
        <translation>Vor dem Fehler geändert: %1.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No block was changed.</source>
        <translation>Es wurde kein Block geändert.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Written, not verified: %1; the station may hold it.</source>
        <extracomment>%1: a settings block&apos;s name, written but not read back</extracomment>
        <translation>Geschrieben, nicht geprüft: %1; die Station hat ihn möglicherweise übernommen.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>read back different: %1</source>
        <extracomment>Why a write failed; %1: the names of the fields that differ</extracomment>
        <translation>abweichend zurückgelesen: %1</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>reply of a wrong length</source>
        <extracomment>Why a read or write of a settings block failed, in parentheses after its name</extracomment>
        <translation>Antwort mit falscher Länge</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>refused by the station</source>
        <translation>von der Station abgelehnt</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>no reply</source>
        <translation>keine Antwort</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>it is no JSON text (%1)</source>
        <extracomment>Why a file is no settings file; %1: where the JSON parser stopped and why</extracomment>
        <translation>die Datei ist kein JSON-Text (%1)</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>it has format version %1, this program reads version %2</source>
        <extracomment>Why a file is no settings file; %1 and %2: numbers</extracomment>
        <translation>die Datei hat die Formatversion %1, dieses Programm liest Version %2</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>it is larger than 1 MiB</source>
        <translation>die Datei ist größer als 1 MiB</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>it is JSON, but holds no settings of a station</source>
        <translation>die Datei ist JSON, enthält aber keine Einstellungen einer Station</translation>
    </message>
    <message>
        <location line="+92"/>
        <source>File</source>
        <extracomment>The button of the settings-file menu (60 pixels wide)</extracomment>
        <translation>Datei</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Quick exchanges</source>
        <extracomment>Menu item, checkable: the station is asked with shorter waits</extracomment>
        <translation>Schnelle Kommunikation</translation>
    </message>
</context>
<context>
    <name>ui::pages::TSettingsPages</name>
    <message>
        <location filename="../ui/pages/SettingsPages.cpp" line="+65"/>
        <source>Co&amp;mmunication</source>
        <extracomment>Tab of the station&apos;s communication settings (address, baud rate, protocol)</extracomment>
        <translation>&amp;Kommunikation</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Sensor &amp;A</source>
        <extracomment>Tab of the sensor on channel A</extracomment>
        <translation>Sensor &amp;A</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Sensor &amp;B</source>
        <translation>Sensor &amp;B</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Sensor &amp;C</source>
        <extracomment>Tab of the wind sensor on channel C</extracomment>
        <translation>Sensor &amp;C</translation>
    </message>
    <message>
        <location line="+7"/>
        <location line="+11"/>
        <source>Not connected</source>
        <extracomment>Sensor type: no sensor on the channel</extracomment>
        <translation>Nicht angeschlossen</translation>
    </message>
    <message>
        <location line="-10"/>
        <source>Temperature / Humidity (TH15)</source>
        <translation>Temperatur / Feuchte (TH15)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Temperature (DS)</source>
        <translation>Temperatur (DS)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Temperature / Humidity (TH3x)</source>
        <translation>Temperatur / Feuchte (TH3x)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Temperature (TMP)</source>
        <translation>Temperatur (TMP)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>CO2 concentration (T6713)</source>
        <translation>CO2-Konzentration (T6713)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Atmospheric pressure</source>
        <translation>Luftdruck</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Davis</source>
        <extracomment>The maker of the wind sensor: a name</extracomment>
        <translation>Davis</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>8 data bits, none, 1 stop bit</source>
        <extracomment>Item of the serial character format list: data bits, parity (none, even, odd), stop bits. The list is 161 pixels wide and grows to the right to show its longest item (nothing stands to its right on the page)</extracomment>
        <translation>8 Datenbits, keine, 1 Stoppbit</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>8 data bits, even, 1 stop bit</source>
        <translation>8 Datenbits, gerade, 1 Stoppbit</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>8 data bits, odd, 1 stop bit</source>
        <translation>8 Datenbits, ungerade, 1 Stoppbit</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>8 data bits, none, 2 stop bits</source>
        <translation>8 Datenbits, keine, 2 Stoppbits</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>8 data bits, even, 2 stop bits</source>
        <translation>8 Datenbits, gerade, 2 Stoppbits</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>8 data bits, odd, 2 stop bits</source>
        <translation>8 Datenbits, ungerade, 2 Stoppbits</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Address</source>
        <extracomment>Caption of the station&apos;s bus address (1 - 250)</extracomment>
        <translation>Adresse</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Baudrate</source>
        <extracomment>Caption of the baud rate of the station&apos;s serial bus</extracomment>
        <translation>Baudrate</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Communication word</source>
        <extracomment>Caption of the serial character format: data bits, parity, stop bits</extracomment>
        <translation>Datenformat</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Protocol</source>
        <extracomment>Caption of the bus protocol: Quelto or Modbus RTU</extracomment>
        <translation>Protokoll</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Quelto timeout</source>
        <extracomment>Caption of the reply timeout of the Quelto protocol (Quelto: a name)</extracomment>
        <translation>Quelto-Timeout</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Modbus RTU termination</source>
        <extracomment>Caption of the silence, in byte times, that ends a Modbus RTU frame</extracomment>
        <translation>Modbus-RTU-Pause</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Sensor type</source>
        <extracomment>Caption of the sensor&apos;s type (a list)</extracomment>
        <translation>Sensortyp</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Sensor name</source>
        <extracomment>Caption of the sensor&apos;s name, which the user gives it</extracomment>
        <translation>Sensorname</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>North calibration</source>
        <extracomment>Caption of the wind direction sensor&apos;s offset to north, in degrees</extracomment>
        <translation>Nordkalibrierung</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Refused by the station: %1</source>
        <extracomment>Status line; %1: what the station&apos;s answer means (&quot;invalid data&quot;, &quot;code 7&quot;)</extracomment>
        <translation>Von der Station abgelehnt: %1</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>error</source>
        <extracomment>What the station&apos;s answer to a write means, after &quot;Refused by the station: &quot;</extracomment>
        <translation>Fehler</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>invalid instruction</source>
        <translation>ungültiger Befehl</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>invalid data</source>
        <translation>ungültige Daten</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>access denied</source>
        <translation>Zugriff verweigert</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>device failure</source>
        <translation>Gerätefehler</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>code %1</source>
        <extracomment>An answer code of the station without a name, after &quot;Refused by the station: &quot;</extracomment>
        <translation>Code %1</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Read back different: %1</source>
        <extracomment>Status line; %1: the captions of the fields that differ, separated by commas</extracomment>
        <translation>Abweichend zurückgelesen: %1</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Measurement speed</source>
        <extracomment>A field of a sensor&apos;s settings, named in the status line</extracomment>
        <translation>Messrate</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>other bytes</source>
        <extracomment>The bytes of a settings block that no field shows, named in the status line</extracomment>
        <translation>übrige Bytes</translation>
    </message>
    <message>
        <location line="+559"/>
        <source>4 - 100 byte</source>
        <extracomment>Range of the Modbus RTU termination, beside its field</extracomment>
        <translation>4 - 100 Byte</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Auto&amp;detection</source>
        <extracomment>Button: the station finds out which sensor is connected to the channel</extracomment>
        <translation>Auto&amp;erkennung</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Max. 16 characters</source>
        <extracomment>Beside the sensor name: its greatest length</extracomment>
        <translation>Max. 16 Zeichen</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>0.0°  -  360.0°</source>
        <extracomment>Range of the north calibration, beside its field: two spaces on each side of the hyphen, the decimal separator of the language</extracomment>
        <translation>0,0°  -  360,0°</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Set current direction as &amp;North</source>
        <extracomment>Button: the wind vane&apos;s direction now becomes north (button 161 pixels wide)</extracomment>
        <translation>Aktuelle Richtung ist &amp;Nord</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>&amp;Read</source>
        <extracomment>Button: reads the settings of the page in front from the station (75 pixels wide, with an icon)</extracomment>
        <translation>&amp;Lesen</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>&amp;Write</source>
        <extracomment>Button: writes the settings of the page in front to the station (75 pixels wide, with an icon)</extracomment>
        <translation>Sc&amp;hreiben</translation>
    </message>
</context>
<context>
    <name>ui::pages::TTrendPanel</name>
    <message>
        <location filename="../ui/pages/TrendPanel.cpp" line="+35"/>
        <source>min</source>
        <extracomment>Chart: the smallest value of the period shown, before the number</extracomment>
        <translation>min</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>max</source>
        <extracomment>Chart: the greatest value of the period shown, before the number</extracomment>
        <translation>max</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>last</source>
        <extracomment>Chart: the latest value, before the number (short: the chart&apos;s top line is narrow)</extracomment>
        <translation>akt.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>10 min</source>
        <extracomment>Period list item: the last 10 minutes</extracomment>
        <translation>10 min</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>1 h</source>
        <extracomment>Period list item: the last hour</extracomment>
        <translation>1 h</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>24 h</source>
        <extracomment>Period list item: the last 24 hours</extracomment>
        <translation>24 h</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>last 10 minutes</source>
        <extracomment>The period the chart shows, in its top line</extracomment>
        <translation>letzte 10 Minuten</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>last hour</source>
        <translation>letzte Stunde</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>last 24 hours</source>
        <translation>letzte 24 Stunden</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Rec&amp;ord…</source>
        <extracomment>Button: starts recording every poll to a CSV file (132 pixels wide); the letter after &amp; is its Alt key</extracomment>
        <translation>Auf&amp;zeichnen…</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Sto&amp;p recording</source>
        <extracomment>Button (132 pixels wide); the letter after &amp; is its Alt key</extracomment>
        <translation>Aufzeichnung b&amp;eenden</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Sensor A</source>
        <extracomment>The sensor of channel A, before the quantity in the chart&apos;s title (&quot;Sensor A: Temperature&quot;)</extracomment>
        <translation>Sensor A</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Sensor B</source>
        <translation>Sensor B</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Sensor C</source>
        <translation>Sensor C</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>not a regular file</source>
        <extracomment>Why a recording could not start or go on: the file chosen is a folder, a pipe or a device</extracomment>
        <translation>keine reguläre Datei</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>the file holds other data, not a recording of values</source>
        <extracomment>Why a recording could not start: rows are appended to the file, which holds other data</extracomment>
        <translation>die Datei enthält andere Daten, keine Aufzeichnung von Werten</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>the file&apos;s last line is cut off</source>
        <translation>die letzte Zeile der Datei ist abgeschnitten</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>the file or its folder was deleted</source>
        <translation>die Datei oder ihr Ordner wurde gelöscht</translation>
    </message>
    <message>
        <location line="+107"/>
        <source>Recording stopped: %1</source>
        <extracomment>In the recording&apos;s state label (132 pixels wide, red) and a message; %1: why</extracomment>
        <translation>Aufzeichnung abgebrochen: %1</translation>
    </message>
    <message>
        <location line="+104"/>
        <source>Record the values to a CSV file</source>
        <extracomment>Title of the file dialog of Record…</extracomment>
        <translation>Werte in eine CSV-Datei aufzeichnen</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>CSV files (*.csv);;All files (*)</source>
        <extracomment>File types of the file dialog of Record…: the patterns in parentheses stay as they are</extracomment>
        <translation>CSV-Dateien (*.csv);;Alle Dateien (*)</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Recording not started: %1</source>
        <extracomment>In the recording&apos;s state label (132 pixels wide, red) and a message; %1: why</extracomment>
        <translation>Aufzeichnung nicht gestartet: %1</translation>
    </message>
    <message>
        <location line="+40"/>
        <source>Not recording</source>
        <extracomment>The recording&apos;s state label (132 pixels wide)</extracomment>
        <translation>Keine Aufzeichnung</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>%1: %2 rows</source>
        <extracomment>The recording&apos;s state label; %1: the file&apos;s name, %2: the rows written so far</extracomment>
        <translation>%1: %2 Zeilen</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Trend chart</source>
        <extracomment>The chart&apos;s name for screen readers</extracomment>
        <translation>Verlaufsdiagramm</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>no values yet</source>
        <extracomment>In the chart while the period shown holds no value</extracomment>
        <translation>noch keine Werte</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Quantity shown in the chart</source>
        <extracomment>The list of the chart&apos;s quantities has no caption on screen: its name for screen readers</extracomment>
        <translation>Messgröße im Diagramm</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Period of the chart</source>
        <extracomment>The list of the chart&apos;s periods has no caption on screen: its name for screen readers</extracomment>
        <translation>Zeitraum des Diagramms</translation>
    </message>
</context>
<context>
    <name>ui::pages::TValuesPage</name>
    <message>
        <location filename="../ui/pages/ValuesPage.cpp" line="+47"/>
        <source>Temperature</source>
        <translation>Temperatur</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Humidity</source>
        <extracomment>Relative humidity of the air</extracomment>
        <translation>Luftfeuchte</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Dew point</source>
        <translation>Taupunkt</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>CO2 concentration</source>
        <translation>CO2-Konzentration</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Atmospheric pressure</source>
        <translation>Luftdruck</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Wind direction</source>
        <translation>Windrichtung</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Wind speed</source>
        <translation>Windgeschwindigkeit</translation>
    </message>
    <message>
        <location line="+283"/>
        <source>Measured values</source>
        <extracomment>The grid of the live values has no caption on screen: its name for screen readers</extracomment>
        <translation>Messwerte</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Measurement progress</source>
        <extracomment>The bar under the live values (how far the poll of the three channels is): its name for screen readers</extracomment>
        <translation>Messfortschritt</translation>
    </message>
</context>
</TS>
