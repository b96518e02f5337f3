// SPDX-License-Identifier: MIT
#pragma once
// The File menu's dialogs answered by the test itself: no modal dialog opens.

#include <QString>
#include <functional>
#include <memory>

#include "ui/pages/SettingsFileMenu.h"

struct TAnsweredDialogs final : ui::pages::TFileMenuDialogs {
    // The test's answers; by default no file is chosen, every question is answered yes, and
    // outcomes are dropped.
    std::function<QString(bool Save)> File = [](bool) { return QString(); };
    std::function<bool(const QString& Question)> Confirm = [](const QString&) { return true; };
    std::function<void(bool Ok, const QString& Message)> Result = [](bool, const QString&) {};

    QString ChooseFile(bool Save) override { return File(Save); }
    bool ConfirmLoad(const QString& Question) override { return Confirm(Question); }
    void ShowFileResult(bool Ok, const QString& Message) override { Result(Ok, Message); }

    // Puts new answers in place of Menu's dialogs; Menu owns them, the test keeps a hand on them.
    static TAnsweredDialogs& Install(ui::pages::TSettingsFileMenu& Menu) {
        auto dialogs = std::make_unique<TAnsweredDialogs>();
        TAnsweredDialogs& kept = *dialogs;
        Menu.SetDialogs(std::move(dialogs));
        return kept;
    }
};
