// SPDX-License-Identifier: MIT
#pragma once
// The window's languages. The texts in the source are English; every other language is one Qt
// Linguist file, translations/welkor-zidav-rs_<code>.ts, built into the program as the resource
// :/i18n/welkor-zidav-rs_<code>.qm. The build's language list (ui/CMakeLists.txt) gives the
// languages and their order in the language list; a language's caption there ("EN", "CZ", ...)
// is its own translation of "EN". Qt's own texts (the buttons of message boxes, file dialogs)
// come from Qt's translation of that language, qtbase_<code>.qm, looked for in QtTextFolders.
// GUI thread only.

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QTranslator;

namespace ui {

// Where Qt's translations (qtbase_<code>.qm) are looked for, in this order: the folder
// "translations" beside the program (as the Windows installation has it), then Qt's own
// translations folder (Linux: /usr/share/qt6/translations, from qt6-translations-l10n).
QStringList QtTextFolders();

class TTranslations {
public:
    // English in force; nothing installed. Qt's own texts are looked for in QtFolders; a language
    // that Qt does not translate keeps them English.
    explicit TTranslations(QStringList QtFolders = QtTextFolders());
    ~TTranslations(); // its translators leave the application
    TTranslations(const TTranslations&) = delete;
    TTranslations& operator=(const TTranslations&) = delete;

    int Count() const { return static_cast<int>(FLanguages.size()); }
    // The language's caption in the language list.
    QString Caption(int Index) const;
    // The language in force (0: English).
    int Current() const { return FCurrent; }
    // Makes language Index the one in force: its translators take the place of the last ones on
    // the application, which posts QEvent::LanguageChange to every window. False, with nothing
    // changed, when Index is no language or is in force already.
    bool Use(int Index);
    // Qt's own texts of the language in force were found (English: always).
    bool QtTextsFound() const;

private:
    struct TLanguage {
        QString Code; // "en", "cs", "de", ...
        QString Caption;
        std::unique_ptr<QTranslator> Own;     // the program's texts (English: none)
        std::unique_ptr<QTranslator> QtTexts; // Qt's, once found
        bool QtLookedFor = false;             // Qt's are looked for on the language's first use
    };

    std::vector<TLanguage> FLanguages;
    QStringList FQtFolders;
    int FCurrent = 0;
};

} // namespace ui
