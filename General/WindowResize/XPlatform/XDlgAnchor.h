#pragma once

#include <cstdint>

#include "Carbon.h"

// One anchored control: its flags and its bounds as last laid out.
struct _XDlgAncItem
{
	ControlRef control;
	std::uint32_t flags;
	Rect rect;
	_XDlgAncItem* next;
};

// Lays out a window's controls again when its client area changes size.
//
// Flags (a layout step goes from the old client rectangle C to the new N):
//   0x1   keep the top edge            0x2   keep the left edge
//   0x4   (without 0x2) follow the right edge
//   0x8   (without 0x1) follow the bottom edge; with 0x1000 the top moves by
//         half the height change only
//   0x100/0x200/0x400/0x800  snap top/left/right/bottom to the client area's
//   0x2000, 0x4000  split widths between two panes side by side
//   0x8000 (with 0x1) the bottom follows the client area's bottom
//   0x10000 (with 0x1, without 0x8000) the bottom moves by half the height change
// Without 0x2 and 0x4 a control stays centred horizontally, without 0x1 and
// 0x8 vertically. The arithmetic is in 16 bits and accumulates over resizes,
// each step starting from the item's last layout.
class XDlgAnchor
{
public:
	XDlgAnchor();
	~XDlgAnchor();
	XDlgAnchor(XDlgAnchor const&) = delete;
	XDlgAnchor& operator=(XDlgAnchor const&) = delete;

	// Keeps the window and its client rectangle (also returned); true.
	bool Init(OpaqueWindowPtr* window, Rect& client);
	static bool IsItAWindow(OpaqueWindowPtr* window);
	// The window's port bounds; true when the platform gave them.
	static bool GetClientRectangular(OpaqueWindowPtr* window, Rect& client);
	// Appends the control with its current bounds.
	void Add(ControlRef control, std::uint32_t flags);
	// Appends the control with that number under 'WNDL'; nothing when there is none.
	void Add(int id, std::uint32_t flags);
	// Lays every item out for the current client rectangle, in the order added;
	// false, changing nothing, when the rectangle cannot be read.
	bool OnSize(bool repaint);
	// Frees the item and every item after it.
	void RemoveIt(_XDlgAncItem* item);
	void RemoveAll();

private:
	OpaqueWindowPtr* _window;
	Rect _client;
	_XDlgAncItem _head; // its next pointer starts the list
};
