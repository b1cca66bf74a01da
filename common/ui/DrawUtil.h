#pragma once
// The program's hand-drawn look (3-D frames, etched lines and text, outlines)
// and a few rectangle helpers. Strokes are painted pixel by pixel with the
// classic rule that a polyline's last point is left out, so every frame lands
// on exactly the pixels the layout code counts on. No state is kept.

#include <QColor>
#include <QPoint>

#include <string>

#include "common/RectGeometry.h"  // the rectangle rules, re-exported
#include "platform/Rect.h"

class QPainter;
class QWidget;

// Frame and line flags, combined.
inline constexpr unsigned kDrawRaised = 0x1;  // light top-left, dark bottom-right; clear = sunken
inline constexpr unsigned kDrawSoft = 0x4;    // dark grey in place of black
inline constexpr unsigned kDrawFlat = 0x8;    // single frame: light grey in place of dark grey
inline constexpr unsigned kDrawHorizontal = 0x10;  // Draw3dLine: second line one pixel lower

inline constexpr QRgb kDrawWhite = qRgb(255, 255, 255);
inline constexpr QRgb kDrawLightGrey = qRgb(192, 192, 192);
inline constexpr QRgb kDrawDarkGrey = qRgb(130, 130, 130);
inline constexpr QRgb kDrawBlack = qRgb(0, 0, 0);
inline constexpr QRgb kDrawEtchHighlight = qRgb(232, 232, 232);

// Text formats, with the values that stored layouts and callers use.
inline constexpr unsigned kTextLeft = 0x0;
inline constexpr unsigned kTextTop = 0x0;
inline constexpr unsigned kTextCenter = 0x1;
inline constexpr unsigned kTextRight = 0x2;
inline constexpr unsigned kTextVCenter = 0x4;  // single line only
inline constexpr unsigned kTextBottom = 0x8;   // single line only
inline constexpr unsigned kTextWordBreak = 0x10;
inline constexpr unsigned kTextSingleLine = 0x20;
inline constexpr unsigned kTextExpandTabs = 0x40;
inline constexpr unsigned kTextNoClip = 0x100;
inline constexpr unsigned kTextNoPrefix = 0x800;

// Draws Windows-1252 text in the rectangle with the painter's pen and
// background mode, aligned by a combination of the text formats above.
void DrawTextInRect(QPainter& painter, const std::string& text, const platform::Rect& rect,
                    unsigned format);

// Two-pixel frame on the rectangle's edges (right and bottom strokes on the
// right and bottom coordinates themselves).
void Draw3dFrameDC(QPainter& painter, const platform::Rect& rect, unsigned flags);
// Three-pixel raised frame; only kDrawSoft is used.
void Draw3dDoubleFrame(QPainter& painter, const platform::Rect& rect, unsigned flags);
// A ridge (raised) or an etched groove: the line and a copy one pixel lower
// (kDrawHorizontal) or to the right, in white and dark grey.
void Draw3dLine(QPainter& painter, QPoint from, QPoint to, unsigned flags);
// Black outline one pixel outside the rectangle.
void DrawOutlineRect(QPainter& painter, const platform::Rect& rect);

// Embossed text: light grey up-left, highlight down-right, then the text in
// the painter's own colour. The rectangle moves during the call and ends
// where it began; the painter's pen and background mode are kept.
void DrawEtchedTextDC(QPainter& painter, const std::string& text, platform::Rect& rect,
                      unsigned format);
void DrawEtchedText(QPainter& painter, const std::string& text, platform::Rect rect,
                    unsigned format);

// Moves the window's top-left corner to the mouse pointer, flipped to the
// left or up (10 pixels off the pointer) where it would pass the desktop's
// right or bottom edge.
void PlaceWindowAtCursor(QWidget* window);
// Convert both corners between the window's client and screen coordinates.
void RectScreenToClient(const QWidget* window, platform::Rect& rect);
void RectClientToScreen(const QWidget* window, platform::Rect& rect);
