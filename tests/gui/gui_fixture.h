// Both windows as the program creates them, over a scripted Dialogs, with the executable in a
// temporary folder. The application's end is recorded instead of happening.
#pragma once

#include <gtest/gtest.h>

#include <QPushButton>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "gui/event_guard.h"
#include "gui/main_window.h"
#include "gui/start_window.h"
#include "io/file_io.h"
#include "io/path_text.h"
#include "pe/image.h"
#include "scripted_dialogs.h"
#include "support/image_builder.h"
#include "support/temp_dir.h"

namespace quindle::gui::test {

// Lets a test swap the file operations of a window that already exists.
class SwitchableFileOps : public FileOps {
public:
    FileOps* target = &DefaultFileOps();
    int Open(const std::string& path, int flags, int mode) override { return target->Open(path, flags, mode); }
    long Read(int fd, void* data, std::size_t size) override { return target->Read(fd, data, size); }
    long Write(int fd, const void* data, std::size_t size) override { return target->Write(fd, data, size); }
    int Truncate(int fd, std::uint64_t length) override { return target->Truncate(fd, length); }
    int Sync(int fd) override { return target->Sync(fd); }
    int Close(int fd) override { return target->Close(fd); }
    int Rename(const std::string& from, const std::string& to) override { return target->Rename(from, to); }
};

// Paths cross into the windows as UTF-8, whatever their script, on Windows as on Linux.
inline QString ToQString(const std::filesystem::path& path) { return QString::fromStdString(PathToUtf8(path)); }

// What the windows say of a name that leads to no file, or to a folder: the name, and why the
// core cannot read it, in the words quindle-cli uses.
inline QString CannotReadMessage(const QString& shownName, const std::filesystem::path& path) {
    std::string why;
    EXPECT_FALSE(ExecutableImage().LoadImage(path, FileAccess::ReadWrite, &why));
    return "ERROR: cannot read " + shownName + ": " + QString::fromStdString(why);
}

class GuiTest : public ::testing::Test {
protected:
    GuiTest() : savedDirectory_(std::filesystem::current_path()) {
        startWindow = std::make_unique<StartWindow>(guard);
        mainWindow = std::make_unique<MainWindow>(*startWindow, image, dialogs, guard, fileOps);
        mainWindow->SetDecimalSeparator('.');
        startWindow->show();
    }
    // The save makes the executable's folder the current one; the next test starts where this one did.
    ~GuiTest() override { std::filesystem::current_path(savedDirectory_); }

    // Writes an executable into the temporary folder.
    std::filesystem::path WriteExe(const std::vector<std::uint8_t>& bytes, const std::string& name = "gta-vc.exe") {
        const std::filesystem::path path = dir / name;
        quindle::test::WriteFileBytes(path, bytes);
        return path;
    }
    // The user clicks "Open gta-vc.exe" and picks `path`.
    void Open(const std::filesystem::path& path) {
        dialogs.Confirm(ToQString(path));
        startWindow->VCOpen->click();
    }
    // The main window's field under its object name ("NorthBound").
    LabeledEdit* Field(const char* name) const {
        auto* field = mainWindow->findChild<LabeledEdit*>(name);
        if (field == nullptr) throw std::logic_error(std::string("no field named ") + name);
        return field;
    }
    // A stock executable, opened; the dialog calls of the open are forgotten.
    std::filesystem::path OpenStock() {
        const auto path = WriteExe(quindle::test::BuildStockImage());
        Open(path);
        EXPECT_TRUE(mainWindow->isVisible());
        dialogs.Clear();
        return path;
    }

    quindle::test::TempDir dir;
    ScriptedDialogs dialogs;
    std::optional<int> exitCode;  // set when the application was asked to end
    EventGuard guard{dialogs, [this](int code) { exitCode = code; }};
    ExecutableImage image;
    SwitchableFileOps fileOps;
    std::unique_ptr<StartWindow> startWindow;
    std::unique_ptr<MainWindow> mainWindow;

private:
    std::filesystem::path savedDirectory_;
};

}  // namespace quindle::gui::test
