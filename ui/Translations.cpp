// SPDX-License-Identifier: MIT
#include "ui/Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>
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
    FCodes << QStringLiteral("en");
    FCaptions << QString::fromUtf8(kCaption);
    for (const QString& code : QString::fromLatin1(kLanguages).split(u',', Qt::SkipEmptyParts)) {
        QTranslator translator;
        if (!translator.load(OwnFile(code))) {
            continue; // not built in: not offered
        }
        const QString caption = translator.translate("ui::TTranslations", kCaption);
        FCodes << code;
        FCaptions << (caption.isEmpty() ? code.toUpper() : caption);
    }
}

TTranslations::~TTranslations() = default; // a translator leaves the application as it goes

bool TTranslations::Use(int Index) {
    if (Index < 0 || Index >= Count() || Index == FCurrent) {
        return false;
    }
    FOwn.reset();
    FQt.reset();
    FCurrent = Index;
    if (Index == 0) {
        return true; // English: the texts of the source, Qt's own included
    }
    const QString code = FCodes[Index];
    auto own = std::make_unique<QTranslator>();
    if (own->load(OwnFile(code))) {
        QCoreApplication::installTranslator(own.get());
        FOwn = std::move(own);
    }
    for (const QString& folder : FQtFolders) {
        auto qt = std::make_unique<QTranslator>();
        if (qt->load(QStringLiteral("qtbase_") + code, folder)) {
            QCoreApplication::installTranslator(qt.get());
            FQt = std::move(qt);
            break;
        }
    }
    return true;
}

QStringList QtTextFolders() {
    return {QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
}

} // namespace ui
