<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="cs_CZ">
<context>
    <name>station::SettingsFields</name>
    <message>
        <location filename="../station/SettingsFields.cpp" line="+34"/>
        <source>%1: %2 is not a whole number from %3 to %4%5</source>
        <extracomment>%1: a field as the file names it (&quot;comm.address&quot;), %2: the value given, %3 and %4: the range, %5: the unit or nothing</extracomment>
        <translation>%1: %2 is not a whole number from %3 to %4%5</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1: %2 is not one of %3</source>
        <extracomment>%1: a field as the file names it, %2: the value given, %3: the values allowed (&quot;8N1, 8E1&quot;)</extracomment>
        <translation>%1: %2 is not one of %3</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1: unknown field (fields: %2)</source>
        <extracomment>%1: a field as the file names it (&quot;comm.extra&quot;), %2: the fields the block has</extracomment>
        <translation>%1: unknown field (fields: %2)</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1: %2 is not a number of degrees from 0 to 360</source>
        <extracomment>%1: a field as the file names it (&quot;c.north&quot;), %2: the value given</extracomment>
        <translation>%1: %2 is not a number of degrees from 0 to 360</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1: %2 is not a text</source>
        <extracomment>%1: a field as the file names it (&quot;a.name&quot;), %2: the value given</extracomment>
        <translation>%1: %2 is not a text</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1: %2 is not a name of at most %3 characters of code 32 to 126</source>
        <extracomment>%1: a field as the file names it (&quot;a.name&quot;), %2: the value given, %3: the greatest length</extracomment>
        <translation>%1: %2 is not a name of at most %3 characters of code 32 to 126</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1: missing</source>
        <extracomment>%1: a field as the file names it (&quot;comm.address&quot;): the file lacks it</extracomment>
        <translation>%1: missing</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>%1: refused by the field tests: %2</source>
        <extracomment>%1: a settings block as the file names it (&quot;comm&quot;), %2: short codes of the fields the program&apos;s own checks refused (&quot;1,6,&quot;)</extracomment>
        <translation>%1: refused by the field tests: %2</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>the station holds %1, out of range %2 to %3</source>
        <extracomment>After a field&apos;s name (&quot;comm.timeout: &quot;): what a read block holds; %1: the value, %2 and %3: the range</extracomment>
        <translation>the station holds %1, out of range %2 to %3</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>the station holds code %1, which is none</source>
        <extracomment>After a field&apos;s name (&quot;comm.word: &quot;): the block holds a code that names no value; %1: the code</extracomment>
        <translation>the station holds code %1, which is none</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>the station holds code %1, no sensor of this channel</source>
        <extracomment>After &quot;a.type: &quot;: the block holds a code that is no sensor of the channel; %1: the code</extracomment>
        <translation>the station holds code %1, no sensor of this channel</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>the station holds %1, beyond 360 degrees</source>
        <extracomment>After &quot;c.north: &quot;: the north calibration the block holds; %1: degrees</extracomment>
        <translation>the station holds %1, beyond 360 degrees</translation>
    </message>
</context>
<context>
    <name>station::SettingsFile</name>
    <message>
        <location filename="../station/SettingsFile.cpp" line="+24"/>
        <source>not a regular file</source>
        <extracomment>Why a settings file was not written: the name is a named pipe, a device or a folder</extracomment>
        <translation>not a regular file</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1: missing from the file</source>
        <extracomment>%1: a settings block as the file names it (&quot;comm&quot;, &quot;a&quot;): the file lacks it</extracomment>
        <translation>%1: missing from the file</translation>
    </message>
</context>
<context>
    <name>support::TfDebug</name>
    <message>
        <location filename="../support/uDebug.cpp" line="+30"/>
        <source>Save trace</source>
        <extracomment>Title of the file dialog of Save trace…, and of its error message</extracomment>
        <translation>Uložit záznam</translation>
    </message>
    <message>
        <location line="+128"/>
        <source>Traces (*.trace);;All files (*)</source>
        <extracomment>File types of Save trace…&apos;s file dialog: the patterns in parentheses stay as they are</extracomment>
        <translation>Záznamy (*.trace);;Všechny soubory (*)</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>The trace could not be saved: %1</source>
        <extracomment>%1: the file&apos;s name and the system&apos;s reason</extracomment>
        <translation>Záznam se nepodařilo uložit: %1</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Copy</source>
        <extracomment>Context menu of the trace lines: copies the current line</extracomment>
        <translation>Kopírovat</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Copy all</source>
        <extracomment>Context menu of the trace lines: copies the whole trace</extracomment>
        <translation>Kopírovat vše</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Save trace…</source>
        <extracomment>Context menu of the trace lines: saves the trace (the record of the exchanges with the station) to a file</extracomment>
        <translation>Uložit záznam…</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Trace lines</source>
        <extracomment>The list of the trace&apos;s lines, for screen readers</extracomment>
        <translation>Řádky záznamu</translation>
    </message>
</context>
<context>
    <name>ui::TCsvRecorder</name>
    <message>
        <location filename="../ui/CsvRecorder.cpp" line="+63"/>
        <source>the file is not open for recording</source>
        <extracomment>Why a recording could not go on: its file is no longer open</extracomment>
        <translation>the file is not open for recording</translation>
    </message>
</context>
<context>
    <name>ui::TTranslations</name>
    <message>
        <location filename="../ui/Translations.cpp" line="+23"/>
        <source>EN</source>
        <extracomment>The caption of this language in the language list: its short name in two capitals, as &quot;EN&quot; for English (the list is 41 pixels wide)</extracomment>
        <translation>CZ</translation>
    </message>
</context>
<context>
    <name>ui::TWelkorZidavRS</name>
    <message>
        <location filename="../ui/Languages.cpp" line="+39"/>
        <source>Actual &amp;values</source>
        <extracomment>Tab of the live values; the letter after &amp; is its Alt key</extracomment>
        <translation>Aktuální &amp;hodnoty</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Language</source>
        <extracomment>Name of the language list for screen readers</extracomment>
        <translation>Jazyk</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Debug window</source>
        <extracomment>Name and tooltip of the &quot;*&quot; that opens the debug window (the trace of the exchanges)</extracomment>
        <translation>Ladicí okno</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>%1 – simulated station</source>
        <extracomment>Window title; %1: the program&apos;s name and version</extracomment>
        <translation>%1 – simulovaná stanice</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>%1 – replay of %2</source>
        <extracomment>Window title; %1: the program&apos;s name and version, %2: the name of the trace file whose exchanges are replayed</extracomment>
        <translation>%1 – přehrávání záznamu %2</translation>
    </message>
    <message>
        <location filename="../ui/uMainWelkorZidavRS.cpp" line="+217"/>
        <source>The trace file could not be written: %1. It ends there; the debug window holds the whole trace.</source>
        <extracomment>%1: the system&apos;s reason. The trace: the record of the exchanges with the station</extracomment>
        <translation>Soubor záznamu komunikace nelze zapisovat: %1. Končí tímto místem; celý záznam je v okně ladění.</translation>
    </message>
</context>
<context>
    <name>ui::pages::TDevicePanel</name>
    <message>
        <location filename="../ui/pages/DevicePanel.cpp" line="+38"/>
        <source>Vendor Name</source>
        <extracomment>Column title: the maker&apos;s name a USB device gives</extracomment>
        <translation>Výrobce</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Product Name</source>
        <extracomment>Column title: the product name a USB device gives</extracomment>
        <translation>Zařízení</translation>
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
        <translation>Id USB zařízení</translation>
    </message>
    <message>
        <location line="+405"/>
        <source>Re&amp;fresh</source>
        <extracomment>Button: lists the devices again and looks for the station; the letter after &amp; is its Alt key (75 pixels wide, with an icon)</extracomment>
        <translation>&amp;Obnovit</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Device list</source>
        <extracomment>The device grid has no caption on screen: its name for screen readers</extracomment>
        <translation>Seznam zařízení</translation>
    </message>
</context>
<context>
    <name>ui::pages::TPageContext</name>
    <message>
        <location filename="../ui/pages/PageContext.cpp" line="+22"/>
        <source>Error reading from device</source>
        <extracomment>Status line: a read of a settings block got no reply</extracomment>
        <translation>Chyba při čtení ze zařízení</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Wrong setting length</source>
        <extracomment>Status line: the reply to a read of a settings block has another length than the block; &quot; (5b)&quot; with the length follows</extracomment>
        <translation>Chybná délka nastavení</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Error reading array</source>
        <extracomment>Status line: a settings block holds values out of range; short codes of the fields follow after a space (&quot;1,6,&quot;)</extracomment>
        <translation>Chyba při čtení pole</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Error writing to device</source>
        <extracomment>Status line: a write of a settings block failed</extracomment>
        <translation>Chyba při zápisu do zařízení</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>waiting for confirmation</source>
        <extracomment>Status line, lower case: after &quot;OK , &quot; while the station runs a detection or calibration</extracomment>
        <translation>čeká na potvrzení</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Error reading info</source>
        <extracomment>The station&apos;s info text could not be read (&quot;info&quot;: the station&apos;s identity text)</extracomment>
        <translation>Chyba při čtení info</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Wrong string length</source>
        <translation>Chybná délka řetězce</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Error reading S/N</source>
        <extracomment>S/N: serial number</extracomment>
        <translation>Chyba při čtení S/N</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The selected device is from Korvant s.r.o.</source>
        <extracomment>Device status; the maker&apos;s name stays as it is</extracomment>
        <translation>Vybrané zařízení je od firmy Korvant s.r.o.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The selected device is not from Korvant s.r.o.</source>
        <translation>Vybrané zařízení není od firmy Korvant s.r.o.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Welkor Zidav connected and selected</source>
        <extracomment>Device status: Welkor Zidav is the station&apos;s product name</extracomment>
        <translation>Welkor Zidav nalezeo a vybráno</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Welkor Zidav not connected!</source>
        <translation>Welkor Zidav nebylo nalezeno!</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Read values</source>
        <extracomment>Status line while a settings block is read</extracomment>
        <translation>Čtení hodnot</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Write values</source>
        <extracomment>Status line while a settings block is written</extracomment>
        <translation>Zápis hodnot</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The selected device is not a Welkor Zidav station</source>
        <translation>Vybrané zařízení není stanice Welkor Zidav</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Welkor Zidav does not answer</source>
        <translation>Welkor Zidav neodpovídá</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Welkor Zidav sends no values</source>
        <extracomment>Device status: the station answers, but none of its channels gives values</extracomment>
        <translation>Welkor Zidav neposílá hodnoty</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Interrupted: the station was unplugged</source>
        <extracomment>Status line: a detection or calibration stopped because its station went</extracomment>
        <translation>Přerušeno: stanice byla odpojena</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Not done: the station was unplugged</source>
        <extracomment>Status line: a command waiting for its turn was dropped because its station went</extracomment>
        <translation>Neprovedeno: stanice byla odpojena</translation>
    </message>
</context>
<context>
    <name>ui::pages::TSettingsFileMenu</name>
    <message>
        <location filename="../ui/pages/SettingsFileMenu.cpp" line="+34"/>
        <source>Save settings…</source>
        <extracomment>Menu item; also the title of its file dialog</extracomment>
        <translation>Uložit nastavení…</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Load settings…</source>
        <extracomment>Menu item; also the title of its file dialog</extracomment>
        <translation>Načíst nastavení…</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Settings files (*.json);;All files (*)</source>
        <extracomment>File types of the file dialogs: the patterns in parentheses stay as they are</extracomment>
        <translation>Soubory nastavení (*.json);;Všechny soubory (*)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No station is selected.</source>
        <translation>Není vybrána žádná stanice.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>A read or write of the settings is running; try again when it is done.</source>
        <translation>Probíhá čtení nebo zápis nastavení; zkuste to znovu, až skončí.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1 could not be written: %2. Nothing was saved; a file of that name stays as it was.</source>
        <extracomment>%1: the file&apos;s name, %2: why (the system&apos;s reason, or a reason below)</extracomment>
        <translation>%1 nelze zapsat: %2. Nic nebylo uloženo; soubor tohoto jména zůstal, jaký byl.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The station&apos;s settings could not be read (%1); nothing was written.</source>
        <extracomment>%1: what failed (&quot;serial: no reply&quot;, or a block&apos;s name and why)</extracomment>
        <translation>Nastavení stanice se nepodařilo načíst (%1); nic nebylo zapsáno.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Nothing was written.</source>
        <extracomment>The outcome when the user answered No</extracomment>
        <translation>Nic nebylo zapsáno.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>it is no regular file (a named pipe, a device or a folder)</source>
        <extracomment>Why a file is no settings file: it is a named pipe, a device or a folder</extracomment>
        <translation>není to běžný soubor (je to pojmenovaná roura, zařízení nebo složka)</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The station&apos;s settings could not be read (%1); nothing was saved.</source>
        <extracomment>%1: what could not be read (a block&apos;s name and why)</extracomment>
        <translation>Nastavení stanice se nepodařilo načíst (%1); nic nebylo uloženo.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Settings of station %1 saved to %2.</source>
        <extracomment>%1: the station&apos;s serial number, %2: the file&apos;s name</extracomment>
        <translation>Nastavení stanice %1 uloženo do %2.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Settings of station %1 saved to %2. Fields out of range on the station: %3. Loading the file will refuse them until they are corrected in it.</source>
        <extracomment>%1: the station&apos;s serial number, %2: the file&apos;s name, %3: the fields out of range</extracomment>
        <translation>Nastavení stanice %1 uloženo do %2. Položky mimo rozsah ve stanici: %3. Načtení souboru je odmítne, dokud v něm nebudou opraveny.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>%1 is not a settings file this program reads: %2. Nothing was sent.</source>
        <extracomment>%1: the file&apos;s name, %2: why (a reason below, or the system&apos;s)</extracomment>
        <translation>%1 není soubor nastavení, který program umí číst: %2. Nic nebylo odesláno.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1 holds fields that are not valid, so nothing was sent:
%2</source>
        <extracomment>%1: the file&apos;s name; the fields follow, one a line</extracomment>
        <translation>%1 obsahuje neplatné položky, proto nic nebylo odesláno:
%2</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>%1 holds the settings of station %2, but the selected station is %3. Load the settings of the other station onto this one?</source>
        <extracomment>Question; %1: the file&apos;s name, %2 and %3: serial numbers of stations</extracomment>
        <translation>%1 obsahuje nastavení stanice %2, ale vybraná stanice je %3. Nahrát nastavení jiné stanice do této?</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The station already holds the settings of %1; nothing was written.</source>
        <extracomment>%1: the file&apos;s name</extracomment>
        <translation>Stanice už má nastavení ze souboru %1; nic nebylo zapsáno.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Write these settings of %1 to station %2?

%3</source>
        <extracomment>Question; %1: the file&apos;s name, %2: the station&apos;s serial number; the changes follow, one a line</extracomment>
        <translation>Zapsat tato nastavení ze souboru %1 do stanice %2?

%3</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Changed, read back and verified: %1.</source>
        <extracomment>%1: the keys of the settings blocks changed, as the file names them (&quot;comm, a&quot;)</extracomment>
        <translation>Změněno, zpětně přečteno a ověřeno: %1.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Writing block %1 failed (%2). %3</source>
        <extracomment>%1: a settings block&apos;s name, %2: why; what was changed before follows</extracomment>
        <translation>Zápis bloku %1 selhal (%2). %3</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Changed before the failure: %1.</source>
        <extracomment>%1: the names of the settings blocks changed</extracomment>
        <translation>Před chybou změněno: %1.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No block was changed.</source>
        <translation>Žádný blok nebyl změněn.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Written, not verified: %1; the station may hold it.</source>
        <extracomment>%1: a settings block&apos;s name, written but not read back</extracomment>
        <translation>Zapsáno, neověřeno: %1; stanice ho možná převzala.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>read back different: %1</source>
        <extracomment>Why a write failed; %1: the names of the fields that differ</extracomment>
        <translation>zpět přečteno jinak: %1</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>reply of a wrong length</source>
        <extracomment>Why a read or write of a settings block failed, in parentheses after its name</extracomment>
        <translation>odpověď chybné délky</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>refused by the station</source>
        <translation>stanice odmítla</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>no reply</source>
        <translation>bez odpovědi</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>it is no JSON text (%1)</source>
        <extracomment>Why a file is no settings file; %1: where the JSON parser stopped and why</extracomment>
        <translation>není to text JSON (%1)</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>it has format version %1, this program reads version %2</source>
        <extracomment>Why a file is no settings file; %1 and %2: numbers</extracomment>
        <translation>má verzi formátu %1, program čte verzi %2</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>it is larger than 1 MiB</source>
        <translation>je větší než 1 MiB</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>it is JSON, but holds no settings of a station</source>
        <translation>je to JSON, ale neobsahuje nastavení stanice</translation>
    </message>
    <message>
        <location line="+92"/>
        <source>File</source>
        <extracomment>The button of the settings-file menu (60 pixels wide)</extracomment>
        <translation>Soubor</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Quick exchanges</source>
        <extracomment>Menu item, checkable: the station is asked with shorter waits</extracomment>
        <translation>Rychlá komunikace</translation>
    </message>
</context>
<context>
    <name>ui::pages::TSettingsPages</name>
    <message>
        <location filename="../ui/pages/SettingsPages.cpp" line="+65"/>
        <source>Co&amp;mmunication</source>
        <extracomment>Tab of the station&apos;s communication settings (address, baud rate, protocol)</extracomment>
        <translation>&amp;Komunikace</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Sensor &amp;A</source>
        <extracomment>Tab of the sensor on channel A</extracomment>
        <translation>Čidlo &amp;A</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Sensor &amp;B</source>
        <translation>Čidlo &amp;B</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Sensor &amp;C</source>
        <extracomment>Tab of the wind sensor on channel C</extracomment>
        <translation>Čidlo &amp;C</translation>
    </message>
    <message>
        <location line="+7"/>
        <location line="+11"/>
        <source>Not connected</source>
        <extracomment>Sensor type: no sensor on the channel</extracomment>
        <translation>Nezapojeno</translation>
    </message>
    <message>
        <location line="-10"/>
        <source>Temperature / Humidity (TH15)</source>
        <translation>Teplotně - vlhkostní (TH15)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Temperature (DS)</source>
        <translation>Teplotní (DS)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Temperature / Humidity (TH3x)</source>
        <translation>Teplotně - vlhkostní (TH3x)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Temperature (TMP)</source>
        <translation>Teplotní (TMP)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>CO2 concentration (T6713)</source>
        <translation>Koncentrace CO2 (T6713)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Atmospheric pressure</source>
        <translation>Atmosférický tlak</translation>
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
        <translation>8 data bits, none, 1 stop bit</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>8 data bits, even, 1 stop bit</source>
        <translation>8 data bits, even, 1 stop bit</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>8 data bits, odd, 1 stop bit</source>
        <translation>8 data bits, odd, 1 stop bit</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>8 data bits, none, 2 stop bits</source>
        <translation>8 data bits, none, 2 stop bits</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>8 data bits, even, 2 stop bits</source>
        <translation>8 data bits, even, 2 stop bits</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>8 data bits, odd, 2 stop bits</source>
        <translation>8 data bits, odd, 2 stop bits</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Address</source>
        <extracomment>Caption of the station&apos;s bus address (1 - 250)</extracomment>
        <translation>Adresa</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Baudrate</source>
        <extracomment>Caption of the baud rate of the station&apos;s serial bus</extracomment>
        <translation>Přenosová rychlost</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Communication word</source>
        <extracomment>Caption of the serial character format: data bits, parity, stop bits</extracomment>
        <translation>Komunikační slovo</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Protocol</source>
        <extracomment>Caption of the bus protocol: Quelto or Modbus RTU</extracomment>
        <translation>Protokol</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Quelto timeout</source>
        <extracomment>Caption of the reply timeout of the Quelto protocol (Quelto: a name)</extracomment>
        <translation>Timeout Queltou</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Modbus RTU termination</source>
        <extracomment>Caption of the silence, in byte times, that ends a Modbus RTU frame</extracomment>
        <translation>Zakončení Modbus RTU</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Sensor type</source>
        <extracomment>Caption of the sensor&apos;s type (a list)</extracomment>
        <translation>Typ senzoru</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Sensor name</source>
        <extracomment>Caption of the sensor&apos;s name, which the user gives it</extracomment>
        <translation>Název senzoru</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>North calibration</source>
        <extracomment>Caption of the wind direction sensor&apos;s offset to north, in degrees</extracomment>
        <translation>Kalibrace severu</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Refused by the station: %1</source>
        <extracomment>Status line; %1: what the station&apos;s answer means (&quot;invalid data&quot;, &quot;code 7&quot;)</extracomment>
        <translation>Stanice odmítla: %1</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>error</source>
        <extracomment>What the station&apos;s answer to a write means, after &quot;Refused by the station: &quot;</extracomment>
        <translation>chyba</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>invalid instruction</source>
        <translation>neplatná instrukce</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>invalid data</source>
        <translation>neplatná data</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>access denied</source>
        <translation>přístup odepřen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>device failure</source>
        <translation>porucha zařízení</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>code %1</source>
        <extracomment>An answer code of the station without a name, after &quot;Refused by the station: &quot;</extracomment>
        <translation>kód %1</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Read back different: %1</source>
        <extracomment>Status line; %1: the captions of the fields that differ, separated by commas</extracomment>
        <translation>Zpět přečteno jinak: %1</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Measurement speed</source>
        <extracomment>A field of a sensor&apos;s settings, named in the status line</extracomment>
        <translation>Rychlost měření</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>other bytes</source>
        <extracomment>The bytes of a settings block that no field shows, named in the status line</extracomment>
        <translation>ostatní bajty</translation>
    </message>
    <message>
        <location line="+559"/>
        <source>4 - 100 byte</source>
        <extracomment>Range of the Modbus RTU termination, beside its field</extracomment>
        <translation>4 - 100 bytů</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Auto&amp;detection</source>
        <extracomment>Button: the station finds out which sensor is connected to the channel</extracomment>
        <translation>Auto&amp;detekce</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Max. 16 characters</source>
        <extracomment>Beside the sensor name: its greatest length</extracomment>
        <translation>Max. 16 znaků</translation>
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
        <translation>Aktuální smě&amp;r je sever</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>&amp;Read</source>
        <extracomment>Button: reads the settings of the page in front from the station (75 pixels wide, with an icon)</extracomment>
        <translation>&amp;Načíst</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>&amp;Write</source>
        <extracomment>Button: writes the settings of the page in front to the station (75 pixels wide, with an icon)</extracomment>
        <translation>&amp;Zapsat</translation>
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
        <translation>posl.</translation>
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
        <translation>posledních 10 minut</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>last hour</source>
        <translation>poslední hodina</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>last 24 hours</source>
        <translation>posledních 24 hodin</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Rec&amp;ord…</source>
        <extracomment>Button: starts recording every poll to a CSV file (132 pixels wide); the letter after &amp; is its Alt key</extracomment>
        <translation>Zazna&amp;menat…</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Sto&amp;p recording</source>
        <extracomment>Button (132 pixels wide); the letter after &amp; is its Alt key</extracomment>
        <translation>Zas&amp;tavit záznam</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Sensor A</source>
        <extracomment>The sensor of channel A, before the quantity in the chart&apos;s title (&quot;Sensor A: Temperature&quot;)</extracomment>
        <translation>Čidlo A</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Sensor B</source>
        <translation>Čidlo B</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Sensor C</source>
        <translation>Čidlo C</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>not a regular file</source>
        <extracomment>Why a recording could not start or go on: the file chosen is a folder, a pipe or a device</extracomment>
        <translation>není běžný soubor</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>the file holds other data, not a recording of values</source>
        <extracomment>Why a recording could not start: rows are appended to the file, which holds other data</extracomment>
        <translation>soubor obsahuje jiná data, ne záznam hodnot</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>the file&apos;s last line is cut off</source>
        <translation>poslední řádek souboru je useknutý</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>the file or its folder was deleted</source>
        <translation>soubor nebo jeho složka byla smazána</translation>
    </message>
    <message>
        <location line="+107"/>
        <source>Recording stopped: %1</source>
        <extracomment>In the recording&apos;s state label (132 pixels wide, red) and a message; %1: why</extracomment>
        <translation>Záznam zastaven: %1</translation>
    </message>
    <message>
        <location line="+104"/>
        <source>Record the values to a CSV file</source>
        <extracomment>Title of the file dialog of Record…</extracomment>
        <translation>Záznam hodnot do souboru CSV</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>CSV files (*.csv);;All files (*)</source>
        <extracomment>File types of the file dialog of Record…: the patterns in parentheses stay as they are</extracomment>
        <translation>Soubory CSV (*.csv);;Všechny soubory (*)</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Recording not started: %1</source>
        <extracomment>In the recording&apos;s state label (132 pixels wide, red) and a message; %1: why</extracomment>
        <translation>Záznam nezahájen: %1</translation>
    </message>
    <message>
        <location line="+40"/>
        <source>Not recording</source>
        <extracomment>The recording&apos;s state label (132 pixels wide)</extracomment>
        <translation>Bez záznamu</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>%1: %2 rows</source>
        <extracomment>The recording&apos;s state label; %1: the file&apos;s name, %2: the rows written so far</extracomment>
        <translation>%1: %2 řádků</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Trend chart</source>
        <extracomment>The chart&apos;s name for screen readers</extracomment>
        <translation>Graf průběhu</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>no values yet</source>
        <extracomment>In the chart while the period shown holds no value</extracomment>
        <translation>zatím bez hodnot</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Quantity shown in the chart</source>
        <extracomment>The list of the chart&apos;s quantities has no caption on screen: its name for screen readers</extracomment>
        <translation>Veličina v grafu</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Period of the chart</source>
        <extracomment>The list of the chart&apos;s periods has no caption on screen: its name for screen readers</extracomment>
        <translation>Období grafu</translation>
    </message>
</context>
<context>
    <name>ui::pages::TValuesPage</name>
    <message>
        <location filename="../ui/pages/ValuesPage.cpp" line="+47"/>
        <source>Temperature</source>
        <translation>Teplota</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Humidity</source>
        <extracomment>Relative humidity of the air</extracomment>
        <translation>Vlhkost</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Dew point</source>
        <translation>Rosný bod</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>CO2 concentration</source>
        <translation>Koncentrace CO2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Atmospheric pressure</source>
        <translation>Atmosférický tlak</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Wind direction</source>
        <translation>Směr větru</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Wind speed</source>
        <translation>Rychlost větru</translation>
    </message>
    <message>
        <location line="+283"/>
        <source>Measured values</source>
        <extracomment>The grid of the live values has no caption on screen: its name for screen readers</extracomment>
        <translation>Naměřené hodnoty</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Measurement progress</source>
        <extracomment>The bar under the live values (how far the poll of the three channels is): its name for screen readers</extracomment>
        <translation>Průběh měření</translation>
    </message>
</context>
</TS>
