#pragma once
// The real backend on wxWidgets (GTK 3): native controls at the template positions, labels, pictures and flat
// buttons painted by their dialog, native boxes and common dialogs, tray icon where the desktop offers one.
// The only code that includes wx headers lives in this folder.
#include "ui/Window.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace ax::ui::wx {

// Starts the toolkit on this thread (which becomes the ui thread) and installs the wx backend. False when no
// display can be opened.
bool Start(int& argc, char** argv);
// Ends the toolkit (after the last window is gone).
void Stop();
// A failed toolkit assertion ends the process with its text on standard error, instead of asking in a dialog:
// for unattended runs.
void EndOnToolkitAssertion();
// A failed toolkit assertion is handed to `report` as one line of text (any thread), and the program goes on:
// the toolkit never asks the user about it in a dialog.
void ReportToolkitAssertions(std::function<void(const std::wstring&)> report);
// Saves a picture of a shown top-level window (its client area) as PNG; false when it cannot be taken.
bool SaveScreenshot(const Window& window, const std::filesystem::path& png);
// Whether the backend shows this control (a native widget, or painted by its dialog).
bool HasPeer(const Window& control);
// What a user would see wrong in a shown dialog, one line each (none when it is right): controls whose
// rectangles, as the toolkit lays them out, overlap; a text wider or taller than its control, measured with
// the control's font; a picture control whose picture cannot be shown.
std::vector<std::string> LayoutFaults(const Window& dialog);
// Whether a picture is (nearly) one colour, or cannot be read.
bool PictureLooksBlank(const std::filesystem::path& png);
// The smallest rectangle holding every pixel of `colour` in a picture, or in the part `within` of it when that
// is not empty (empty when there is none).
Rect PictureColourBounds(const std::filesystem::path& png, Colour colour, const Rect& within = {});
// Lets the toolkit handle what is pending (paints, layout) for about `ms` milliseconds.
void Settle(int ms);
// The last pointer event (a move, or the pointer coming over a window) the toolkit handed a window of this
// program: where on the screen, the title of that window's top-level window, and how many came so far.
// Watched from the first call on (any thread but the ui thread), for programs that drive the windows with a
// real pointer and wait until a window has seen it before they press: one not yet on the screen, or not
// taking input, never gets the event.
struct PointerSeen {
    long count = 0;
    Point screen;
    std::wstring topLevel;
};
PointerSeen LastPointerSeen();

} // namespace ax::ui::wx
