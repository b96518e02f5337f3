// SPDX-License-Identifier: MIT
// Reading a settings block into its page, the field colours and the Read/Write button state,
// through the real window against the simulated station.

#include <QApplication>
#include <QLocale>
#include <QPushButton>
#include <vector>

#include "StartupFixture.h"

namespace {

// Colour checks compare against this value exactly, both in the palette and in drawn pixels, so it
// must match the colour the window gives a refused field.
const QColor kLightRed(255, 160, 160);

// Fixture that runs each case through the real window: Answer() picks the page and scripts the
// station, Sentinels() marks the controls, a click on btnRead does the read, and Controls()
// reports what changed.
class SettingsRead : public StartupFixture {
protected:
    // The order matters. The US locale is set before the window starts, so decimals use a point,
    // and the station is added before Start(), so StationReady() can already hold when it is
    // asserted.
    void SetUp() override {
        StartupFixture::SetUp();
        FSavedLocale = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        Station = &AddStation();
        Start();
        ASSERT_TRUE(Window->Context().StationReady());
    }
    void TearDown() override {
        // The window side is torn down first, while the test's locale is still in force. The
        // default locale is process-wide, so leaving it changed would leak into later tests.
        StartupFixture::TearDown();
        QLocale::setDefault(FSavedLocale);
    }

    // Shows Page; the station answers the next block reads with Data.
    void Answer(int Page, const std::string& Data) {
        // The page is switched and its events are handled before the override is installed, so
        // requests caused by the switch itself do not get the scripted block.
        Control<QTabWidget>(*Window, "pgc1")->setCurrentIndex(Page);
        QCoreApplication::processEvents();
        // Data is captured by value, so the override stays valid after Answer() returns. It
        // remains in place for later reads until a test replaces it.
        Station->ReplyOverride =
            [Data](
                const wlink::TQueltoFormat97& Request) -> std::optional<sim::TSimStation::TReply> {
            // Page 0 reads its block with 0xF7 and pages 1 to 3 with 0x30, and both get the same
            // Data. For other requests nullopt leaves the reply to the simulator itself.
            if (Request.INST_ACK == 0xF7 || Request.INST_ACK == 0x30) {
                return sim::TSimStation::TReply{0, Data};
            }
            return std::nullopt;
        };
        // Drops what the page switch sent, so tests can count just the requests of the read that
        // follows.
        Station->ClearRequests();
    }

    // Puts every control a read may change into a state no read produces.
    void Sentinels() {
        // A tilde is used because an empty string would not do: a read can legitimately clear a
        // name field, and that has to show up as a change.
        for (QLineEdit* e :
             {Control<QLineEdit>(*Window, "edt1"), Control<QLineEdit>(*Window, "edt5"),
              Control<QLineEdit>(*Window, "edt6"), Control<QLineEdit>(*Window, "edt2"),
              Control<QLineEdit>(*Window, "edt4"), Control<QLineEdit>(*Window, "edt8"),
              Control<QLineEdit>(*Window, "edt11"), Control<QLineEdit>(*Window, "edt7"),
              Control<QLineEdit>(*Window, "edt9"), Control<QLineEdit>(*Window, "edt12")}) {
            e->setText("~");
        }
        // These indexes must stay equal to the sentinel array in Controls(), in the same order, or
        // untouched combo boxes would be reported as changed.
        Control<QComboBox>(*Window, "cbb1")->setCurrentIndex(2);
        Control<QComboBox>(*Window, "cbb2")->setCurrentIndex(3);
        Control<QComboBox>(*Window, "cbb3")->setCurrentIndex(1);
        Control<QComboBox>(*Window, "cbb4")->setCurrentIndex(2);
        Control<QComboBox>(*Window, "cbb5")->setCurrentIndex(2);
        Control<QComboBox>(*Window, "cbb6")->setCurrentIndex(0);
    }

    // "edt1=10 cbb1=6 ..." of the controls that a case names; the rest must keep the sentinel.
    QString Controls() const {
        // Parts come out in a fixed order, the edits as listed below and then cbb1 to cbb6, joined
        // by single spaces. Expected strings must follow that order, so edt5 and edt6 come before
        // edt2.
        QStringList parts;
        for (QLineEdit* e :
             {Control<QLineEdit>(*Window, "edt1"), Control<QLineEdit>(*Window, "edt5"),
              Control<QLineEdit>(*Window, "edt6"), Control<QLineEdit>(*Window, "edt2"),
              Control<QLineEdit>(*Window, "edt4"), Control<QLineEdit>(*Window, "edt8"),
              Control<QLineEdit>(*Window, "edt11"), Control<QLineEdit>(*Window, "edt7"),
              Control<QLineEdit>(*Window, "edt9"), Control<QLineEdit>(*Window, "edt12")}) {
            if (e->text() != "~") {
                parts << e->objectName() + "=" + e->text();
            }
        }
        const int sentinel[] = {2, 3, 1, 2, 2, 0};
        int i = 0;
        for (QComboBox* c :
             {Control<QComboBox>(*Window, "cbb1"), Control<QComboBox>(*Window, "cbb2"),
              Control<QComboBox>(*Window, "cbb3"), Control<QComboBox>(*Window, "cbb4"),
              Control<QComboBox>(*Window, "cbb5"), Control<QComboBox>(*Window, "cbb6")}) {
            // The index advances on every pass, changed or not, to stay in step with the boxes. A
            // box standing at its sentinel is left out: the second block case names no cbb3, which
            // is then at 1.
            if (c->currentIndex() != sentinel[i++]) {
                parts << c->objectName() + "=" + QString::number(c->currentIndex());
            }
        }
        return parts.join(' ');
    }

    // Builds a 23-byte sensor block: the seven head bytes used here plus a 16-byte name. Shorter
    // names are padded with zero bytes and longer ones would be cut; sixteen Q's fill the field
    // with no terminator.
    static std::string Sensor(std::initializer_list<int> Head, const std::string& Name) {
        std::string s = Bytes(Head) + Name;
        s.resize(23, '\0');
        return s;
    }

    static QColor Base(const QLineEdit* Edit) { return Edit->palette().color(QPalette::Base); }
    // The colour an unmarked field of this widget class has by default, taken from the application
    // palette rather than from the field, whose own palette may carry the red.
    static QColor NormalBase(const QLineEdit* Edit) {
        return QApplication::palette(Edit).color(QPalette::Base);
    }

    // Gives Edit the text and releases a key in it, as typing does.
    static void Type(QLineEdit* Edit, const QString& Text) {
        Edit->setText(Text);
        // setText() alone does not re-run the colour check, so a key is needed. End just moves the
        // cursor, so the check sees exactly Text.
        KeyClick(Edit, Qt::Key_End);
    }

    // Set from the reference AddStation() returns. The tests use it to script replies and inspect
    // requests, and do not delete it.
    sim::TSimStation* Station = nullptr;
    QLocale FSavedLocale;
};

// Each case performs one read and checks three things: the status text, the exact set of changed
// controls and the single request sent. Refused numbers still appear in their edits, while a
// refused choice leaves its combo box alone.
TEST_F(SettingsRead, BlocksIntoThePage) {
    struct Case {
        int Page;
        std::string Data;
        // Exact text of lbl12. Array errors list one-based byte positions, and choices add the
        // byte's value: in the third case 0x0C at position 2 gives 2(12), while the bad edit value
        // at position 1 gives a plain 1.
        const char* Status;
        const char* Controls; // changed controls; all others keep their state
    };
    // In sensor blocks the fourth and fifth bytes are a big-endian number of tenths: 0x04 0xD2 is
    // 1234, shown as 123.4, and 0x0E 0x10 is 3600, shown as 360. Reading applies no upper limit
    // here, so 0xFFFF appears as 6553.5 with status OK.
    const Case cases[] = {
        {0, Bytes({0x0A, 0x06, 0x00, 0x01, 0x0A, 0x04}), "OK",
         "edt1=10 edt5=10 edt6=4 cbb1=6 cbb2=0 cbb3=0"},
        {0, Bytes({0xFA, 0x0B, 0x05, 0x02, 0xFF, 0x64}), "OK",
         "edt1=250 edt5=255 edt6=100 cbb1=11 cbb2=5"},
        {0, Bytes({0x00, 0x0C, 0x06, 0x00, 0x00, 0x65}),
         "Error reading array 1,2(12),3(6),4(0),5,6,", "edt1=0 edt5=0 edt6=101"},
        {0, Bytes({0xFB, 0x00, 0x00, 0x03, 0x01, 0x03}), "Error reading array 1,4(3),6,",
         "edt1=251 edt5=1 edt6=3 cbb1=0 cbb2=0"},
        {3, Sensor({3, 1, 1, 0x04, 0xD2, 5, 1}, "Wind"), "Error reading array 2(?1),",
         "edt2=123.4 edt11=5 edt12=Wind"},
        {3, Sensor({3, 6, 1, 0x0E, 0x10, 0, 1}, ""), "OK", "edt2=360 edt11=0 edt12= cbb6=1"},
        {3, Sensor({3, 6, 1, 0xFF, 0xFF, 255, 1}, "N"), "OK",
         "edt2=6553.5 edt11=255 edt12=N cbb6=1"},
        {3, Sensor({3, 0, 9, 0x00, 0x00, 1, 9}, "x"), "OK", "edt2=0 edt11=1 edt12=x"},
        {1, Sensor({1, 9, 1, 1, 1, 2, 1}, "ABC"), "Error reading array 2(!9),", "edt4=2 edt7=ABC"},
        {1, Sensor({1, 6, 1, 1, 1, 2, 1}, "AB "), "Error reading array 2(?6),", "edt4=2 edt7=AB "},
        {1, Sensor({1, 3, 1, 1, 1, 5, 1}, "Outdoor"), "OK", "edt4=5 edt7=Outdoor cbb4=3"},
        // A block of another channel is not the answer: dropped, nothing shown.
        {1, Sensor({0, 0, 1, 1, 1, 5, 1}, ""), "Error reading from device", ""},
        {2, Sensor({2, 7, 1, 1, 1, 0, 1}, "Wind"), "OK", "edt8=0 edt9=Wind cbb5=6"},
        {2, Sensor({2, 6, 1, 1, 1, 0, 1}, std::string(16, 'Q')), "Error reading array 2(?6),",
         "edt8=0 edt9=QQQQQQQQQQQQQQQQ"},
        // A reply of the wrong length changes nothing.
        {0, Bytes({1, 2, 3, 4, 5}), "Wrong setting length (5b)", ""},
        {0, "", "Wrong setting length (0b)", ""},
        {0, std::string(7, '\x01'), "Wrong setting length (7b)", ""},
        {1, std::string(22, '\x01'), "Wrong setting length (22b)", ""},
        {2, std::string(24, '\x02'), "Wrong setting length (24b)", ""},
        {3, std::string(6, '\x03'), "Wrong setting length (6b)", ""},
    };
    for (const Case& c : cases) {
        Answer(c.Page, c.Data);
        // Set after the page switch in Answer(), so that anything the switch does to the controls
        // is not taken for an effect of the read.
        Sentinels();
        Control<QPushButton>(*Window, "btnRead")->click();
        EXPECT_EQ(Control<QLabel>(*Window, "lbl12")->text(), c.Status) << c.Status;
        EXPECT_EQ(Controls(), c.Controls) << c.Status;
        const auto requests = Station->DecodedRequests();
        // Exactly one request also means a refused or foreign block is not asked for again. The
        // assertion stops the test before requests[0] could index an empty list.
        ASSERT_EQ(requests.size(), 1u);
        const auto& request = requests[0];
        // The first page is asked for with no data; the other pages send one byte, the page index,
        // which is also the channel number expected at the start of the reply.
        EXPECT_EQ(request.INST_ACK, c.Page == 0 ? 0xF7 : 0x30);
        EXPECT_EQ(request.DATA, c.Page == 0 ? "" : std::string(1, static_cast<char>(c.Page)));
    }
}

TEST_F(SettingsRead, NoReplyChangesNothing) {
    Answer(1, "");
    // Silence differs from an empty reply: with the empty Data alone the status would be a wrong
    // length of 0b, but with no answer at all it is a device error.
    Station->Faults().Active = {sim::TFault::NoReply};
    Sentinels();
    Control<QPushButton>(*Window, "btnRead")->click();
    EXPECT_EQ(Control<QLabel>(*Window, "lbl12")->text(), "Error reading from device");
    EXPECT_EQ(Controls(), "");
}

TEST_F(SettingsRead, StatusShowsReadValuesWhileTheReadRuns) {
    Answer(0, Bytes({0x0A, 0x06, 0x00, 0x01, 0x0A, 0x04}));
    QString during;
    // Replaces the override from Answer() and samples the label while the request is being served,
    // in the middle of the click. The empty optional lets the simulator send its own block, so the
    // read still ends in OK.
    Station->ReplyOverride = [this, &during](const wlink::TQueltoFormat97&) {
        during = Control<QLabel>(*Window, "lbl12")->text();
        return std::optional<sim::TSimStation::TReply>();
    };
    Control<QPushButton>(*Window, "btnRead")->click();
    EXPECT_EQ(during, "Read values");
    EXPECT_EQ(Control<QLabel>(*Window, "lbl12")->text(), "OK");
    EXPECT_NE(Window->Context().Activity(), ui::pages::TActivity::Reading);
}

TEST_F(SettingsRead, ReadRefusesToStartWhileAReadOrWriteRuns) {
    Answer(0, Bytes({0x0A, 0x06, 0x00, 0x01, 0x0A, 0x04}));
    for (const ui::pages::TActivity running :
         {ui::pages::TActivity::Writing, ui::pages::TActivity::Reading}) {
        Window->Context().SetActivity(running);
        Control<QLabel>(*Window, "lbl12")->setText("before");
        // The handler is called directly, so it is the handler's own check of the activity that is
        // tested. An unchanged label and an empty request list show that it returned before doing
        // anything.
        Window->Settings().btnReadClick();
        EXPECT_EQ(Control<QLabel>(*Window, "lbl12")->text(), "before");
        EXPECT_TRUE(Station->Requests().empty());
        // Returns to Idle so that neither the next pass nor the teardown runs under a pretended
        // activity.
        Window->Context().SetActivity(ui::pages::TActivity::Idle);
    }
}

// The context holds what the window does: a Read runs under Reading and leaves it Idle, a run
// ends only its own activity, a rescan that finds the station again keeps StationReady, a scan
// after the station went ends it.
TEST_F(SettingsRead, TheContextHoldsWhatTheWindowDoes) {
    using ui::pages::TActivity;
    Answer(0, Bytes({0x0A, 0x06, 0x00, 0x01, 0x0A, 0x04}));
    ui::pages::TPageContext& context = Window->Context();
    std::vector<TActivity> during;
    // Keeps a copy of the scripted override, so the wrapper below can note the activity at each
    // request and still return the same block.
    const auto answer = Station->ReplyOverride;
    Station->ReplyOverride = [&, answer](const wlink::TQueltoFormat97& Request) {
        during.push_back(context.Activity());
        return answer(Request);
    };

    Control<QPushButton>(*Window, "btnRead")->click();
    EXPECT_EQ(Control<QLabel>(*Window, "lbl12")->text(), "OK");
    // Without this check the loop below would pass on an empty list, having proved nothing.
    ASSERT_FALSE(during.empty());
    for (const TActivity a : during) {
        EXPECT_EQ(a, TActivity::Reading);
    }
    EXPECT_EQ(context.Activity(), TActivity::Idle);
    {
        // Ends only its own activity: one set meanwhile stays.
        ui::pages::TActivityRun run(context, TActivity::Writing);
        EXPECT_EQ(context.Activity(), TActivity::Writing);
        // Replaces the activity while run is alive. At the end of the block run finds Detecting
        // instead of its own Writing and leaves it, which the next expectation confirms.
        context.SetActivity(TActivity::Detecting);
    }
    EXPECT_EQ(context.Activity(), TActivity::Detecting);
    {
        // Starts while Detecting is still set. When it ends the activity becomes Idle; the earlier
        // Detecting is not restored.
        ui::pages::TActivityRun run(context, TActivity::Calibrating);
        EXPECT_EQ(context.Activity(), TActivity::Calibrating);
    }
    EXPECT_EQ(context.Activity(), TActivity::Idle);

    context.SetStationReady(true);
    Control<QPushButton>(*Window, "btnScan")->click();
    EXPECT_TRUE(context.StationReady());
    // The context still says ready at this point; it is the scan after the unplugging that finds
    // no station and clears the flag.
    BusPtr->Unplug(*Station);
    Control<QPushButton>(*Window, "btnScan")->click();
    EXPECT_FALSE(context.StationReady());
}

TEST_F(SettingsRead, CzechMessagesKeepTheFragments) {
    Control<QComboBox>(*Window, "cbb7")->setCurrentIndex(1);
    // Called explicitly because setting the index from code does not emit activated(), which is
    // reserved for a user's choice. The messages below then come out in Czech.
    Window->cbb7Change();
    // The second byte, 12, is one past the highest value accepted in the block cases, and the
    // fifth is zero, hence 2(12),5, in the message.
    Answer(0, Bytes({0x0A, 0x0C, 0x00, 0x01, 0x00, 0x04}));
    Control<QPushButton>(*Window, "btnRead")->click();
    EXPECT_EQ(Control<QLabel>(*Window, "lbl12")->text(),
              QString::fromUtf16(u"Chyba při čtení pole 2(12),5,"));
    // The literal is split because b and c are hex digits: written together, they would be read as
    // part of the \x01 escape instead of as two more bytes.
    Answer(1, "\x01"
              "bc"); // channel A's, three bytes long
    Control<QPushButton>(*Window, "btnRead")->click();
    EXPECT_EQ(Control<QLabel>(*Window, "lbl12")->text(),
              QString::fromUtf16(u"Chybná délka nastavení (3b)"));
}

TEST_F(SettingsRead, DecimalCommaLocaleShowsTheCalibrationWithAComma) {
    // Changed after the window has started, so the read has to consult the default locale when it
    // formats the number. The same 1234 tenths that gave 123.4 now give 123,4.
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    Answer(3, Sensor({3, 6, 1, 0x04, 0xD2, 0, 1}, ""));
    Control<QPushButton>(*Window, "btnRead")->click();
    EXPECT_EQ(Control<QLineEdit>(*Window, "edt2")->text(), "123,4");
}

TEST_F(SettingsRead, TheValuesPageHasNoBlockToRead) {
    Answer(4, Bytes({0x0A, 0x06, 0x00, 0x01, 0x0A, 0x04}));
    Sentinels();
    // Calls the read function itself, since btnRead is disabled on this page. It returns an empty
    // status and sends nothing, so the block given to Answer() goes unused.
    EXPECT_EQ(Window->Settings().BtnReadFunc(), "");
    EXPECT_TRUE(Station->Requests().empty());
    EXPECT_EQ(Controls(), "");
}

TEST_F(SettingsRead, FieldColours) {
    struct Case {
        QLineEdit* Edit;
        QString Text;
        bool Passes;
    };
    ui::TWelkorZidavRS& w = *Window;
    // The rows probe both sides of each limit: edt1 takes 1 to 250, edt5 1 to 255, edt6 4 to 100,
    // edt2 0 to 360. Names take up to 16 characters and may be empty, whereas an empty number is
    // refused; character 128 passes but é does not.
    const Case cases[] = {
        {Control<QLineEdit>(w, "edt1"), "250", true},
        {Control<QLineEdit>(w, "edt1"), "1", true},
        {Control<QLineEdit>(w, "edt1"), "251", false},
        {Control<QLineEdit>(w, "edt1"), "0", false},
        {Control<QLineEdit>(w, "edt1"), "", false},
        {Control<QLineEdit>(w, "edt1"), "1x", false},
        {Control<QLineEdit>(w, "edt5"), "1", true},
        {Control<QLineEdit>(w, "edt5"), "255", true},
        {Control<QLineEdit>(w, "edt5"), "0", false},
        {Control<QLineEdit>(w, "edt5"), "256", false},
        {Control<QLineEdit>(w, "edt6"), "4", true},
        {Control<QLineEdit>(w, "edt6"), "100", true},
        {Control<QLineEdit>(w, "edt6"), "3", false},
        {Control<QLineEdit>(w, "edt6"), "101", false},
        {Control<QLineEdit>(w, "edt2"), "0", true},
        {Control<QLineEdit>(w, "edt2"), "360", true},
        {Control<QLineEdit>(w, "edt2"), "12.5", true},
        {Control<QLineEdit>(w, "edt2"), "360.1", false},
        {Control<QLineEdit>(w, "edt2"), "-0.5", false},
        {Control<QLineEdit>(w, "edt2"), "12,5", false},
        {Control<QLineEdit>(w, "edt2"), "", false},
        {Control<QLineEdit>(w, "edt7"), QString(16, 'a'), true},
        {Control<QLineEdit>(w, "edt7"), QString(17, 'a'), false},
        {Control<QLineEdit>(w, "edt7"), QString::fromUtf8("é"), false},
        {Control<QLineEdit>(w, "edt7"), "", true},
        {Control<QLineEdit>(w, "edt7"), QString(QChar(128)), true},
        {Control<QLineEdit>(w, "edt9"), QString(17, 'b'), false},
        {Control<QLineEdit>(w, "edt9"), "Barometer", true},
        {Control<QLineEdit>(w, "edt12"), QString::fromUtf8("Vítr"), false},
        {Control<QLineEdit>(w, "edt12"), "Wind", true},
    };
    for (const Case& c : cases) {
        Type(c.Edit, c.Text);
        EXPECT_EQ(Base(c.Edit), c.Passes ? NormalBase(c.Edit) : kLightRed)
            << c.Edit->objectName().toStdString() << " '" << c.Text.toStdString() << "'";
    }
    // Guards the comparisons above: if the normal colour were this same red, passing and failing
    // fields could not be told apart.
    EXPECT_NE(NormalBase(Control<QLineEdit>(w, "edt1")), kLightRed);
    // The colour is the one the field draws.
    Type(Control<QLineEdit>(w, "edt5"), "0");
    // Checks the painted widget, not just its palette. The bound is loose because text and frame
    // cover part of the field; after a valid value not one red pixel may remain.
    EXPECT_GT(DrawnPixels(Control<QLineEdit>(w, "edt5"), kLightRed), 100);
    Type(Control<QLineEdit>(w, "edt5"), "10");
    EXPECT_EQ(DrawnPixels(Control<QLineEdit>(w, "edt5"), kLightRed), 0);
}

// Mirrors the edt2 rows of FieldColours, where the point was accepted and the comma refused. The
// locale changes after start-up, so the check must use the one in force when the key is released.
TEST_F(SettingsRead, CalibrationFieldFollowsADecimalCommaLocale) {
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    Type(Control<QLineEdit>(*Window, "edt2"), "12,5");
    EXPECT_EQ(Base(Control<QLineEdit>(*Window, "edt2")),
              NormalBase(Control<QLineEdit>(*Window, "edt2")));
    Type(Control<QLineEdit>(*Window, "edt2"), "12.5");
    EXPECT_EQ(Base(Control<QLineEdit>(*Window, "edt2")), kLightRed);
    Type(Control<QLineEdit>(*Window, "edt2"), "360,0");
    EXPECT_EQ(Base(Control<QLineEdit>(*Window, "edt2")),
              NormalBase(Control<QLineEdit>(*Window, "edt2")));
}

TEST_F(SettingsRead, AReadLeavesTheFieldColours) {
    Answer(0, Bytes({0x0A, 0x06, 0x00, 0x01, 0x0A, 0x04}));
    Type(Control<QLineEdit>(*Window, "edt1"), "0");
    ASSERT_EQ(Base(Control<QLineEdit>(*Window, "edt1")), kLightRed);
    Control<QPushButton>(*Window, "btnRead")->click();
    EXPECT_EQ(Control<QLineEdit>(*Window, "edt1")->text(), "10");
    // The field now holds a valid 10 yet stays red, because a read sets the text without running
    // the check. Typing the same 10 below runs it and restores the normal colour.
    EXPECT_EQ(Base(Control<QLineEdit>(*Window, "edt1")), kLightRed);
    Type(Control<QLineEdit>(*Window, "edt1"), "10");
    EXPECT_EQ(Base(Control<QLineEdit>(*Window, "edt1")),
              NormalBase(Control<QLineEdit>(*Window, "edt1")));
}

// Sets page, station state and activity directly, then asks for the buttons to be re-evaluated.
// Because they stay enabled during a read or write, a second Read is refused by the click handler,
// not by the button.
TEST_F(SettingsRead, ReadAndWriteButtonsFollowPageScanAndProcedures) {
    ui::TWelkorZidavRS& w = *Window;
    using ui::pages::TActivity;
    struct Case {
        int Page;
        bool Scan;
        TActivity Activity;
        bool Usable;
    };
    // Detection and calibration take Read and Write away; a running Read or Write does not.
    const Case cases[] = {
        {0, true, TActivity::Idle, true},       {3, true, TActivity::Idle, true},
        {4, true, TActivity::Idle, false},      {1, false, TActivity::Idle, false},
        {1, true, TActivity::Detecting, false}, {2, true, TActivity::Calibrating, false},
        {4, true, TActivity::Detecting, false}, {0, true, TActivity::Reading, true},
        {2, true, TActivity::Writing, true},
    };
    for (const Case& c : cases) {
        Control<QTabWidget>(w, "pgc1")->setCurrentIndex(c.Page);
        QCoreApplication::processEvents();
        w.Context().SetStationReady(c.Scan);
        w.Context().SetActivity(c.Activity);
        // A marker for the label: when the buttons are disabled the status is cleared too, and
        // when they stay usable it must be left as it was.
        Control<QLabel>(w, "lbl12")->setText("status");
        w.Settings().btnReadWriteEnabled();
        EXPECT_EQ(Control<QPushButton>(w, "btnRead")->isEnabled(), c.Usable) << c.Page;
        EXPECT_EQ(Control<QPushButton>(w, "btnWrite")->isEnabled(), c.Usable) << c.Page;
        EXPECT_EQ(Control<QLabel>(w, "lbl12")->text(), c.Usable ? "status" : "") << c.Page;
    }
    // The last case leaves Writing set, so the context is put back to Idle before the fixture is
    // torn down.
    w.Context().SetActivity(TActivity::Idle);
}

} // namespace
