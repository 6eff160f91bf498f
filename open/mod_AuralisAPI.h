#pragma once

#include <QPointer>
#include <QString>
#include <functional>

class CommonDialog;
class QWidget;
class VoxDownload;

// The opening routines. Every way of opening a dictation file hands its name over through the
// current file name slot (the common dialog's FileName) and ends by writing a name into the main
// window's file box, which opens it in the player.
namespace mod_AuralisAPI {

// What the routines work on; the main window provides it and outlives every routine's effects.
struct OpeningContext {
    CommonDialog& cmndlg;
    // Writes a name into the main window's file box, which hands it to the player.
    std::function<void(const QString& name)> WriteFileBox;
    // Tells the typist that a name could not be opened; reason says why, for the curious.
    std::function<void(const QString& reason)> ReportFailure;
    // A name is being opened, as the typist gave it (before a VOX file is converted); a failure,
    // if any, follows through ReportFailure or the player.
    std::function<void(const QString& name)> NameOpened;
    // Parent of the dialogs the routines show.
    QWidget* window = nullptr;
    // The download of a web VOX file still under way; opening any other name cancels it, so the
    // newest open always wins.
    QPointer<VoxDownload> download;
};

// The Open File dialog's filter and its selected pair ("Vox Files (*.vox)").
extern const QString OpenFilter;
inline constexpr int OpenFilterIndex = 3;

// Start-up: the program's command line (arguments joined with blanks) names the file to open.
void ProcessCommandLine(const QString& commandLine, OpeningContext& context);

// Writes text, with one leading and one trailing double quote removed, into the slot and, unless
// that leaves only blanks, opens it. Shared by the command line and the Open URL dialog.
void OpenTypedName(const QString& text, OpeningContext& context);

// Opens the slot's name (converting a VOX file first), then clears the slot.
void OpenSelectedFile(OpeningContext& context);

// Shows the Open File dialog and opens the chosen name; a cancel does nothing. The slot keeps the
// chosen name, so the next dialog starts with it.
void ShowOpenDialog(OpeningContext& context);

// Shows the Open URL dialog, not modal; it opens what the typist types.
void ShowOpenUrlDialog(OpeningContext& context);

// Converts the VOX file named in the slot to WAVE beside it and opens the WAVE file; a failed
// conversion is reported and opens nothing. A VOX file on the web is downloaded into the per-user
// cache first and converted there. The conversion runs on a worker thread with a progress dialog
// and finishes later, without blocking, unless another name is opened meanwhile.
void ConvertVoxAndOpen(OpeningContext& context);

} // namespace mod_AuralisAPI
