// SPDX-License-Identifier: MIT
// Every case in tests/replay: a trace saved from the simulated station, replayed through the
// window's procedures and through the command-line tool, must give what its .json file says.
// With WELKOR_REPLAY_RECORD=1 the window steps of a case with a "record" entry run against the
// simulated station with the faults named there, and the debug window saves the case's trace.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <sstream>

#include "app/Startup.h"
#include "ctl/CtlTool.h"
#include "tests/ui/StartupFixture.h"

// Failures show texts, not the bytes of a QString.
void PrintTo(const QString& Text, std::ostream* Out) {
    *Out << '"' << Text.toStdString() << '"';
}

namespace {

struct TCase {
    QString Name;
    QJsonObject Spec;
    QString TracePath;
};

std::vector<TCase> Cases() {
    const QDir dir(QStringLiteral(WELKOR_REPLAY_DIR));
    std::vector<TCase> cases;
    for (const QString& name : dir.entryList({"*.json"}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError)
            << name.toStdString() << ": " << error.errorString().toStdString();
        const QJsonObject spec = doc.object();
        const QString trace = spec.value("trace").toString(QFileInfo(name).completeBaseName() +
                                                           QStringLiteral(".trace"));
        cases.push_back({name, spec, dir.filePath(trace)});
    }
    return cases;
}

std::optional<sim::TReplayScript> Script(const TCase& Case) {
    std::string error;
    auto script = sim::ReadReplayScript(Case.TracePath.toStdString(), error);
    EXPECT_TRUE(script) << error;
    return script;
}

class ReplayCases : public StartupFixture {
protected:
    // The text a control shows: a label's or an edit's text, a combo box's current item.
    QString Shown(const QString& Name) const {
        if (const auto* label = Window->findChild<QLabel*>(Name)) {
            return label->text();
        }
        if (const auto* edit = Window->findChild<QLineEdit*>(Name)) {
            return edit->text();
        }
        if (const auto* combo = Window->findChild<QComboBox*>(Name)) {
            return combo->currentText();
        }
        ADD_FAILURE() << "no control " << Name.toStdString();
        return {};
    }

    // Runs the case's window steps on the window the factory's controller stands behind.
    void RunWindowSteps(const QJsonArray& Steps, ui::TControllerFactory Factory) {
        for (const QJsonValue& value : Steps) {
            const QJsonObject step = value.toObject();
            SCOPED_TRACE(QJsonDocument(step).toJson(QJsonDocument::Compact).toStdString());
            if (step.contains("start")) {
                Window = std::make_unique<ui::TWelkorZidavRS>(std::move(Factory));
                Window->SetDebugWindow(Debug.get());
                Control<QTimer>(*Window, "tmr1")->stop(); // polls come from "poll" steps
                Window->show();
                Window->Init();
            }
            ASSERT_TRUE(Window) << "the first step starts the window";
            if (step.contains("tab")) {
                Control<QTabWidget>(*Window, "pgc1")->setCurrentIndex(step.value("tab").toInt());
            }
            const QJsonObject typed = step.value("type").toObject();
            for (auto it = typed.begin(); it != typed.end(); ++it) {
                auto* edit = Window->findChild<QLineEdit*>(it.key());
                ASSERT_NE(edit, nullptr) << it.key().toStdString();
                edit->setText(it.value().toString());
                KeyClick(edit, Qt::Key_End); // the key release runs the field check
            }
            if (step.contains("click")) {
                auto* button = Window->findChild<QPushButton*>(step.value("click").toString());
                ASSERT_NE(button, nullptr);
                button->click();
            }
            if (step.contains("poll")) {
                Clock.Advance(std::chrono::milliseconds(step.value("poll").toInt()));
                Window->ValuesPage().tmr1Timer();
            }
            QCoreApplication::processEvents(); // held-back commands run
            const QJsonObject expect = step.value("expect").toObject();
            for (auto it = expect.begin(); it != expect.end(); ++it) {
                EXPECT_EQ(Shown(it.key()), it.value().toString()) << it.key().toStdString();
            }
            const QStringList lines = TraceLines();
            for (const QJsonValue& has : step.value("trace has").toArray()) {
                EXPECT_TRUE(lines.filter(has.toString()).size() > 0)
                    << "no trace line holds " << has.toString().toStdString();
            }
            for (const QJsonValue& lacks : step.value("trace lacks").toArray()) {
                EXPECT_EQ(lines.filter(lacks.toString()), QStringList());
            }
        }
    }

    void TearDown() override {
        Window.reset();
        StartupFixture::TearDown();
    }
};

TEST_F(ReplayCases, TheWindowShowsWhatEachCaseExpects) {
    const std::vector<TCase> cases = Cases();
    ASSERT_FALSE(cases.empty()) << "no case in " << WELKOR_REPLAY_DIR;
    const bool record = qEnvironmentVariableIntValue("WELKOR_REPLAY_RECORD") == 1;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name.toStdString());
        CloseMessageBoxes();
        Window.reset();
        Debug = std::make_unique<support::TfDebug>();
        const QJsonObject recordSpec = c.Spec.value("record").toObject();
        if (record && !recordSpec.isEmpty()) {
            std::string error;
            const auto faults =
                sim::ParseFaults(recordSpec.value("sim-faults").toString().toStdString(), error);
            ASSERT_TRUE(faults) << error;
            RunWindowSteps(c.Spec.value("window").toArray(), [this, faults] {
                return std::unique_ptr<platform::TJvHidDeviceController>(
                    sim::TSimBus::MakeDemo(Clock, *faults));
            });
            QString saveError;
            ASSERT_TRUE(Debug->SaveTrace(c.TracePath, saveError)) << saveError.toStdString();
            continue;
        }
        const auto script = Script(c);
        ASSERT_TRUE(script);
        RunWindowSteps(
            c.Spec.value("window").toArray(),
            app::ReplayControllerFactory(std::make_shared<const sim::TReplayScript>(*script)));
    }
}

TEST_F(ReplayCases, TheToolGivesWhatEachCaseExpects) {
    const std::vector<TCase> cases = Cases();
    ASSERT_FALSE(cases.empty()) << "no case in " << WELKOR_REPLAY_DIR;
    for (const TCase& c : cases) {
        for (const QJsonValue& value : c.Spec.value("tool").toArray()) {
            const QJsonObject run = value.toObject();
            std::vector<std::string> args = {"--replay", c.TracePath.toStdString()};
            for (const QJsonValue& arg : run.value("args").toArray()) {
                args.push_back(arg.toString().toStdString());
            }
            SCOPED_TRACE(c.Name.toStdString() + ": " +
                         QJsonDocument(run.value("args").toArray()).toJson().toStdString());
            std::ostringstream out;
            std::ostringstream err;
            ctl::TCtlEnv env;
            env.Out = &out;
            env.Err = &err;
            const int code = ctl::RunCtl(args, env);
            EXPECT_EQ(code, run.value("exit").toInt()) << err.str();
            if (run.contains("stdout")) {
                EXPECT_EQ(out.str(), run.value("stdout").toString().toStdString());
            }
            for (const QJsonValue& has : run.value("stderr has").toArray()) {
                EXPECT_NE(err.str().find(has.toString().toStdString()), std::string::npos)
                    << "standard error lacks \"" << has.toString().toStdString() << "\":\n"
                    << err.str();
            }
            if (run.value("stderr empty").toBool()) {
                EXPECT_EQ(err.str(), "");
            }
        }
    }
}

} // namespace
