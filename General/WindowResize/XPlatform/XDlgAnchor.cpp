/*
 * Keeps anchored controls in a singly linked list behind a sentinel head, and moves and sizes them
 * by the change between the last client rectangle and the current one. Init records the first
 * rectangle, Add appends controls with their bounds at that moment, OnSize lays each one out and
 * then adopts the new rectangle, and the destructor frees the list.
 */
#include "XDlgAnchor.h"

namespace
{
	SInt16 Add16(int a, int b)
	{
		return static_cast<SInt16>(a + b);
	}

	void LayOut(_XDlgAncItem& item, Rect const& c, Rect const& n)
	{
		std::uint32_t const f = item.flags;
		// Edge changes are cut to 16 bits; hW and hH halve each size on its own, so a width going
		// from 301 to 402 gives hW = 201 - 150 = 51.
		int const dR = static_cast<SInt16>(n.right - c.right);
		int const dB = static_cast<SInt16>(n.bottom - c.bottom);
		int const hW = (n.right - n.left) / 2 - (c.right - c.left) / 2;
		int const hH = (n.bottom - n.top) / 2 - (c.bottom - c.top) / 2;
		Rect& r = item.rect;
		if (!(f & 0x2))
		{
			int const shift = (f & 0x4) ? dR : hW;
			r.left = Add16(r.left, shift);
			r.right = Add16(r.right, shift);
		}
		if (f & 0x1)
		{
			if (f & 0x8000)
				r.bottom = Add16(r.bottom, dB);
			else if (f & 0x10000)
				r.bottom = Add16(r.bottom, hH);
		}
		else if (f & 0x8)
		{
			r.top = Add16(r.top, (f & 0x1000) ? hH : dB);
			r.bottom = Add16(r.bottom, dB);
		}
		else
		{
			r.top = Add16(r.top, hH);
			r.bottom = Add16(r.bottom, hH);
		}
		if (f & 0x100)
			r.top = n.top;
		if (f & 0x200)
			r.left = n.left;
		if (f & 0x400)
			r.right = n.right;
		if (f & 0x800)
			r.bottom = n.bottom;
		// Pane split, for a width change of dR = 100 (hW = 50): a 0x2|0x4000 pane's right edge
		// moves by 50, while a 0x2|0x2000|0x4000 pane's right edge moves by 100 and its left edge
		// by 50.
		if (f & 0x4000)
		{
			if (dR > 0)
			{
				if (f & 0x2)
					r.right = Add16(r.right, (f & 0x2000) ? dR : hW);
				else
				{
					r.left = Add16(r.left, dR);
					r.right = Add16(r.right, dR);
				}
			}
			else if (dR < 0 && (f & 0x2))
				r.right = Add16(r.right, hW);
		}
		if ((f & 0x2000) && (f & 0x2))
		{
			if (dR < 0)
			{
				r.left = Add16(r.left, hW);
				r.right = Add16(r.right, hW);
			}
			else if (dR > 0)
				r.left = Add16(r.left, hW);
		}
		MoveControl(item.control, r.left, r.top);
		SizeControl(item.control, static_cast<SInt16>(r.right - r.left), static_cast<SInt16>(r.bottom - r.top));
	}
}

XDlgAnchor::XDlgAnchor() : _window(nullptr), _client{0, 0, 0, 0}, _head{nullptr, 0, {0, 0, 0, 0}, nullptr}
{
}

XDlgAnchor::~XDlgAnchor()
{
	RemoveAll();
}

bool XDlgAnchor::Init(OpaqueWindowPtr* window, Rect& client)
{
	_window = window;
	GetClientRectangular(window, _client);
	client = _client;
	return true;
}

bool XDlgAnchor::IsItAWindow(OpaqueWindowPtr*)
{
	return true;
}

bool XDlgAnchor::GetClientRectangular(OpaqueWindowPtr* window, Rect& client)
{
	return GetWindowPortBounds(window, &client) != nullptr;
}

void XDlgAnchor::Add(ControlRef control, std::uint32_t flags)
{
	_XDlgAncItem* last = &_head;
	while (last->next != nullptr)
		last = last->next;
	Rect bounds = {0, 0, 0, 0};
	GetControlBounds(control, &bounds);
	last->next = new _XDlgAncItem{control, flags, bounds, nullptr};
}

void XDlgAnchor::Add(int id, std::uint32_t flags)
{
	ControlID const controlID = {MakeFourCharCode("WNDL"), id};
	ControlRef control = nullptr;
	if (GetControlByID(_window, &controlID, &control) == noErr ||
		GetDialogItemAsControl(reinterpret_cast<DialogRef>(_window), static_cast<SInt16>(id), &control) == noErr)
		Add(control, flags);
}

bool XDlgAnchor::OnSize(bool)
{
	Rect now;
	if (!GetClientRectangular(_window, now))
		return false;
	// All items are laid out against the same old rectangle; _client changes only afterwards.
	for (_XDlgAncItem* item = _head.next; item != nullptr; item = item->next)
		LayOut(*item, _client, now);
	_client = now;
	return true;
}

void XDlgAnchor::RemoveIt(_XDlgAncItem* item)
{
	// Cuts the chain at the item's predecessor so the list stays terminated before the item and
	// its followers are freed.
	for (_XDlgAncItem* before = &_head; before != nullptr; before = before->next)
		if (before->next == item)
		{
			before->next = nullptr;
			break;
		}
	while (item != nullptr)
	{
		_XDlgAncItem* const next = item->next;
		delete item;
		item = next;
	}
}

void XDlgAnchor::RemoveAll()
{
	RemoveIt(_head.next);
}
