#pragma once

// The base of every modal dialog. DoUI runs the dialog and returns when it
// closes; an exception raised by one of its handlers is carried out of the
// modal loop and raised again after it.
class XDialog
{
public:
	virtual ~XDialog() = default;
	// True when the dialog was closed by its default (OK) button.
	virtual bool DoUI() = 0;
};
