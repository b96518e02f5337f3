// SPDX-License-Identifier: MIT
#include "ui/Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstddef>
#include <utility>

namespace ui {

namespace {

// The languages besides English, in the order of the language list: from the build.
#ifndef WELKOR_LANGUAGES
#error "WELKOR_LANGUAGES: the build's language list (ui/CMakeLists.txt)"
#endif
constexpr const char* kLanguages = WELKOR_LANGUAGES;

//: The caption of this language in the language list: its short name in two capitals, as "EN"
//: for English (the list is 41 pixels wide)
constexpr const char* kCaption = QT_TRANSLATE_NOOP("ui::TTranslations", "EN");

QString OwnFile(const QString& Code) {
    return QStringLiteral(":/i18n/welkor-zidav-rs_") + Code + QStringLiteral(".qm");
}

} // namespace

TTranslations::TTranslations(QStringList QtFolders) : FQtFolders(std::move(QtFolders)) {
    FLanguages.push_back(
        {QStringLiteral("en"), QString::fromUtf8(kCaption), nullptr, nullptr, false});
    for (const QString& code : QString::fromLatin1(kLanguages).split(u',', Qt::SkipEmptyParts)) {
        auto own = std::make_unique<QTranslator>();
        if (!own->load(OwnFile(code))) {
            continue; // not built in: not offered
        }
        const QString caption = own->translate("ui::TTranslations", kCaption);
        FLanguages.push_back(
            {code, caption.isEmpty() ? code.toUpper() : caption, std::move(own), nullptr, false});
    }
}

TTranslations::~TTranslations() = default; // a translator leaves the application as it goes

QString TTranslations::Caption(int Index) const {
    return Index >= 0 && Index < Count() ? FLanguages[static_cast<std::size_t>(Index)].Caption
                                         : QString();
}

bool TTranslations::QtTextsFound() const {
    return FCurrent == 0 || FLanguages[static_cast<std::size_t>(FCurrent)].QtTexts != nullptr;
}

bool TTranslations::Use(int Index) {
    if (Index < 0 || Index >= Count() || Index == FCurrent) {
        return false;
    }
    TLanguage& last = FLanguages[static_cast<std::size_t>(FCurrent)];
    if (last.Own) {
        QCoreApplication::removeTranslator(last.Own.get());
    }
    if (last.QtTexts) {
        QCoreApplication::removeTranslator(last.QtTexts.get());
    }
    FCurrent = Index;
    if (Index == 0) {
        return true; // English: the texts of the source, Qt's own included
    }
    TLanguage& language = FLanguages[static_cast<std::size_t>(Index)];
    if (!language.QtLookedFor) {
        language.QtLookedFor = true;
        for (const QString& folder : FQtFolders) {
            auto qt = std::make_unique<QTranslator>();
            if (qt->load(QStringLiteral("qtbase_") + language.Code, folder)) {
                language.QtTexts = std::move(qt);
                break;
            }
        }
    }
    QCoreApplication::installTranslator(language.Own.get());
    if (language.QtTexts) {
        QCoreApplication::installTranslator(language.QtTexts.get());
    }
    return true;
}

QStringList QtTextFolders() {
    return {QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
}

} // namespace ui
