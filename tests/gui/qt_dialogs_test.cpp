// The real Qt dialogs, answered from inside their own event loop: what each kind shows and
// which answer each button (and Escape) gives.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <functional>

#include "gui/qt_dialogs.h"
#include "scripted_dialogs.h"
#include "support/temp_dir.h"

namespace quindle::gui {
namespace {

// Runs `act` on the next modal dialog once it is open. `act` must close it.
void WhenModal(std::function<void(QWidget*)> act) {
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, act] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog == nullptr && ++*tries < 1000) return;
        timer->stop();
        timer->deleteLater();
        if (dialog == nullptr) {
            ADD_FAILURE() << "no dialog was shown";
            return;
        }
        act(dialog);
    });
    timer->start(5);
}

enum class Press { Ok, Yes, No, Cancel, Escape };

void PressOn(QMessageBox* box, Press press) {
    switch (press) {
        case Press::Ok: box->button(QMessageBox::Ok)->click(); return;
        case Press::Yes: box->button(QMessageBox::Yes)->click(); return;
        case Press::No: box->button(QMessageBox::No)->click(); return;
        case Press::Cancel: box->button(QMessageBox::Cancel)->click(); return;
        case Press::Escape: {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(box, &escape);
            return;
        }
    }
}

struct Seen {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    Qt::TextFormat format = Qt::AutoText;
};

TEST(QtDialogs, EachMessageKindShowsWhatItShould) {
    const QString title = QString::fromUtf8(kApplicationTitle);
    struct Case {
        const char* what;
        std::function<Answer(QtDialogs&)> call;
        Press press;
        Answer answer;
        Seen expected;
    };
    const Case cases[] = {
        {"plain message",
         [](QtDialogs& d) {
             d.ShowMessage("Save was successful!");
             return Answer::Ok;
         },
         Press::Ok,
         Answer::Ok,
         {title, "Save was successful!", QMessageBox::NoIcon, QMessageBox::Ok}},
        {"confirmation",
         [](QtDialogs& d) {
             return d.MessageDlg("Back up Vice City?", MessageType::Confirmation, MessageButtons::YesNo, {});
         },
         Press::No,
         Answer::No,
         {"Confirm", "Back up Vice City?", QMessageBox::Question, QMessageBox::Yes | QMessageBox::No}},
        {"Escape on Yes/No answers No",
         [](QtDialogs& d) { return d.MessageDlg("Go on?", MessageType::Information, MessageButtons::YesNo, {}); },
         Press::Escape,
         Answer::No,
         {"Information", "Go on?", QMessageBox::Information, QMessageBox::Yes | QMessageBox::No}},
        {"error",
         [](QtDialogs& d) {
             return d.MessageDlg("ERROR: 0x001234 is NOT a valid offset! Quitting...", MessageType::Error,
                                 MessageButtons::Ok, {});
         },
         Press::Ok,
         Answer::Ok,
         {"Error", "ERROR: 0x001234 is NOT a valid offset! Quitting...", QMessageBox::Critical, QMessageBox::Ok}},
        {"own caption, Escape cancels",
         [](QtDialogs& d) {
             return d.MessageDlg("<b>not bold</b>", MessageType::Warning, MessageButtons::OkCancel, "Own");
         },
         Press::Escape,
         Answer::Cancel,
         {"Own", "<b>not bold</b>", QMessageBox::Warning, QMessageBox::Ok | QMessageBox::Cancel}},
        {"application message box",
         [](QtDialogs& d) {
             d.ApplicationMessageBox("Number of paths - will be supported in Beta 7", "Number of Paths");
             return Answer::Ok;
         },
         Press::Ok,
         Answer::Ok,
         {"Number of Paths", "Number of paths - will be supported in Beta 7", QMessageBox::NoIcon, QMessageBox::Ok}},
        {"system message box, Yes",
         [](QtDialogs& d) {
             return d.SystemMessageBox("Save /games/gta-vc.exe?", "/games/gta-vc.exe", MessageIcon::Question,
                                       MessageButtons::YesNoCancel);
         },
         Press::Yes,
         Answer::Yes,
         {"/games/gta-vc.exe", "Save /games/gta-vc.exe?", QMessageBox::Question,
          QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel}},
        {"system message box, Escape cancels",
         [](QtDialogs& d) {
             return d.SystemMessageBox("Save x?", "x", MessageIcon::Question, MessageButtons::YesNoCancel);
         },
         Press::Escape,
         Answer::Cancel,
         {"x", "Save x?", QMessageBox::Question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel}},
    };
    // An open window, so that a box could have an owner.
    QWidget window;
    window.show();
    window.activateWindow();
    QtDialogs dialogs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Seen seen;
        WhenModal([&](QWidget* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            if (box == nullptr) {
                ADD_FAILURE() << "not a message box";
                dialog->close();
                return;
            }
            seen = {box->windowTitle(), box->text(), box->icon(), box->standardButtons(), box->textFormat()};
            PressOn(box, c.press);
        });
        EXPECT_EQ(c.call(dialogs), c.answer);
        EXPECT_EQ(seen.title, c.expected.title);
        EXPECT_EQ(seen.text, c.expected.text);
        EXPECT_EQ(seen.icon, c.expected.icon);
        EXPECT_EQ(seen.buttons, c.expected.buttons);
        EXPECT_EQ(seen.format, Qt::PlainText);
    }
}

TEST(QtDialogs, TheSystemMessageBoxHasNoOwner) {
    QWidget window;
    window.show();
    QtDialogs dialogs;
    bool owned = true;
    WhenModal([&](QWidget* dialog) {
        owned = dialog->parentWidget() != nullptr;
        PressOn(qobject_cast<QMessageBox*>(dialog), Press::No);
    });
    EXPECT_EQ(dialogs.SystemMessageBox("Save x?", "x", MessageIcon::Question, MessageButtons::YesNoCancel), Answer::No);
    EXPECT_FALSE(owned);
}

// The backup dialog starts in the current folder with its proposed name; a confirmed run
// remembers the whole path, a cancelled one keeps the name it had.
TEST(QtDialogs, TheSaveDialogRemembersTheChosenPath) {
    quindle::test::TempDir dir;
    const QString folder = QString::fromStdString(std::filesystem::canonical(dir.path()).string());
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder);
    FileDialogSpec dialogSettings{"Save Backup",
                                  "gta-vc.bak",
                                  ".BAK Files|.bak|All Files|*.*",
                                  {},
                                  FileDialogOption::OverwritePrompt | FileDialogOption::PathMustExist};
    QtDialogs dialogs;

    WhenModal([&](QWidget* dialog) { dialog->close(); });
    EXPECT_FALSE(dialogs.ExecuteSave(dialogSettings));
    EXPECT_EQ(dialogSettings.fileName, "gta-vc.bak");

    QString title;
    QStringList filters;
    QString directory;
    WhenModal([&](QWidget* dialog) {
        auto* fileDialog = qobject_cast<QFileDialog*>(dialog);
        if (fileDialog == nullptr) {
            ADD_FAILURE() << "not a file dialog";
            dialog->close();
            return;
        }
        title = fileDialog->windowTitle();
        filters = fileDialog->nameFilters();
        directory = fileDialog->directory().absolutePath();
        // Through QDialog, where accept is public; the file dialog's own override runs.
        static_cast<QDialog*>(fileDialog)->accept();
    });
    EXPECT_TRUE(dialogs.ExecuteSave(dialogSettings));
    EXPECT_EQ(title, "Save Backup");
    EXPECT_EQ(filters, QtNameFilters(dialogSettings.filter));
    EXPECT_EQ(QDir::toNativeSeparators(directory), folder);
    // The chosen name comes back as the system writes names: backslashes on Windows.
    EXPECT_EQ(dialogSettings.fileName, QDir::toNativeSeparators(folder + "/gta-vc.bak"));
    QDir::setCurrent(previous);
}

// Qt's own dialog takes a name in a folder that does not exist; ours turns it down with a warning
// and stays open, so that the name it returns always has a folder to go in.
TEST(QtDialogs, TheSaveDialogRefusesANameInAMissingFolder) {
    quindle::test::TempDir dir;
    const QString folder = QString::fromStdString(std::filesystem::canonical(dir.path()).string());
    FileDialogSpec dialogSettings{"Save Backup", "gta-vc.bak", ".BAK Files|.bak|All Files|*.*", folder,
                                  FileDialogOption::OverwritePrompt | FileDialogOption::PathMustExist};
    QtDialogs dialogs;
    QString warning;
    int shown = 0;
    // One watcher for the whole exchange, so nothing is missed however the machine is loaded: the
    // file dialog gets a name in a missing folder until the warning has come (Qt's dialog may
    // ignore an accept while it is still loading its folder, so it may be asked more than once),
    // then a good name; the warning is read and closed. It gives up after 10 s, so a fault fails
    // the test instead of hanging it.
    QTimer watcher;
    int ticks = 0;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (++ticks > 2000) {
            watcher.stop();
            ADD_FAILURE() << "the exchange did not end";
            if (modal != nullptr) modal->close();
            return;
        }
        if (auto* message = qobject_cast<QMessageBox*>(modal); message != nullptr && message->isVisible()) {
            warning = message->text();
            message->close();
            return;
        }
        auto* fileDialog = qobject_cast<QFileDialog*>(modal);
        if (fileDialog == nullptr || !fileDialog->isVisible()) return;
        ++shown;
        // Typed into the name field, as a user does: selecting a file in a folder that does not
        // exist would first make Qt's dialog try to move there.
        auto* nameField = fileDialog->findChild<QLineEdit*>("fileNameEdit");
        if (nameField == nullptr) {
            ADD_FAILURE() << "no file name field";
            fileDialog->close();
            return;
        }
        nameField->setText(warning.isEmpty() ? "missing/gta-vc.bak" : "gta-vc.bak");
        // Through QDialog, where accept is public; the file dialog's own override runs.
        static_cast<QDialog*>(fileDialog)->accept();
    });
    watcher.start(5);
    EXPECT_TRUE(dialogs.ExecuteSave(dialogSettings));
    EXPECT_GE(shown, 2) << "shown again after the warning";
    EXPECT_EQ(warning, FileDialogRefusal(dialogSettings, folder + "/missing/gta-vc.bak"));
    EXPECT_TRUE(warning.contains("The folder " + QDir::toNativeSeparators(folder + "/missing") + " does not exist"))
        << warning.toStdString();
    EXPECT_EQ(dialogSettings.fileName, QDir::toNativeSeparators(folder + "/gta-vc.bak"));
}

TEST(QtDialogs, TheOpenDialogReturnsTheChosenFile) {
    quindle::test::TempDir dir;
    quindle::test::WriteFileBytes(dir / "gta-vc.exe", std::vector<std::uint8_t>{1, 2, 3});
    const QString folder = QString::fromStdString(std::filesystem::canonical(dir.path()).string());
    FileDialogSpec dialogSettings{{},
                                  {},
                                  "gta-vc.exe|gta-vc.exe|All Files|*.*",
                                  folder,
                                  FileDialogOption::FileMustExist | FileDialogOption::PathMustExist};
    QtDialogs dialogs;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    WhenModal([&](QWidget* dialog) {
        auto* fileDialog = qobject_cast<QFileDialog*>(dialog);
        if (fileDialog == nullptr) {
            ADD_FAILURE() << "not a file dialog";
            dialog->close();
            return;
        }
        mode = fileDialog->fileMode();
        fileDialog->selectFile("gta-vc.exe");
        // Through QDialog, where accept is public; the file dialog's own override runs.
        static_cast<QDialog*>(fileDialog)->accept();
    });
    EXPECT_TRUE(dialogs.ExecuteOpen(dialogSettings));
    EXPECT_EQ(mode, QFileDialog::ExistingFile);
    EXPECT_EQ(dialogSettings.fileName, QDir::toNativeSeparators(folder + "/gta-vc.exe"));
}

// The button of its own look stands where the box would put a button of the same caption,
// widened and moved to the left by the given pixels.
TEST(QtDialogs, AButtonOfItsOwnLookIsWidenedAndMoved) {
    QWidget window;
    window.show();
    QtDialogs dialogs;
    struct Shown {
        QString title;
        QString caption;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QRect button;
    };
    const auto show = [&](const OwnButton& look) {
        Shown shown;
        WhenModal([&](QWidget* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            if (box == nullptr) {
                ADD_FAILURE() << "not a message box";
                dialog->close();
                return;
            }
            // Whatever the box lays out after it is shown.
            QApplication::processEvents();
            QAbstractButton* ok = box->button(QMessageBox::Ok);
            shown = {box->windowTitle(), ok->text(), box->icon(), ok->geometry()};
            ok->click();
        });
        dialogs.MessageDlgOwnButton("Backup saved successfully to /games/waterpro.bak!", MessageType::Information,
                                    "Backup Successful", look);
        return shown;
    };
    const Shown plain = show({"CHILL!", 0, 0});
    const Shown nudged = show({"CHILL!", 10, 5});
    EXPECT_EQ(nudged.title, "Backup Successful");
    EXPECT_EQ(nudged.caption, "CHILL!");
    EXPECT_EQ(nudged.icon, QMessageBox::Information);
    EXPECT_EQ(plain.caption, "CHILL!");
    EXPECT_EQ(nudged.button, plain.button.adjusted(-5, 0, 5, 0));
}

TEST(QtNameFilters, TurnsBarSeparatedPairsIntoQtFilters) {
    const struct {
        const char* filter;
        QStringList expected;
    } cases[] = {
        {"gta-vc.exe|gta-vc.exe|All Executables (*.exe)|*.exe|All Files|*.*",
         {"gta-vc.exe (gta-vc.exe)", "All Executables (*.exe) (*.exe)", "All Files (*)"}},
        {".BAK Files|.bak|All Files|*.*", {".BAK Files (.bak)", "All Files (*)"}},
        {"Pictures|*.bmp;*.png", {"Pictures (*.bmp *.png)"}},
        {"", {}},
        {"A description without a pattern", {}},
        {"Nothing||Text|*.txt", {"Text (*.txt)"}},
    };
    for (const auto& c : cases) EXPECT_EQ(QtNameFilters(c.filter), c.expected) << c.filter;
}

}  // namespace
}  // namespace quindle::gui
