#pragma once

// Makes the host deliver what the filter record asks for, and take back the
// output written so far. A user cancel raises the host layer's cancel
// exception; any other host error an XOSErrException carrying the status.
// A failed advance empties the record's input, output and selection requests
// (nothing of them was delivered), so the next lock always asks the host.
void AdvancePSState();

// Defers the host call of nested request scopes to the outermost one: inner
// synchronisers only count, and the outermost advances when it ends. While an
// exception unwinds it, a synchroniser only resets the count, so a failing
// scope never calls the host and never throws a second exception; the
// requests made inside it are emptied as after a failed advance.
class XPSAdvanceStateSynchroniser
{
public:
	XPSAdvanceStateSynchroniser();
	~XPSAdvanceStateSynchroniser() noexcept(false);

	XPSAdvanceStateSynchroniser(XPSAdvanceStateSynchroniser const&) = delete;
	XPSAdvanceStateSynchroniser& operator=(XPSAdvanceStateSynchroniser const&) = delete;

	// Resets the count and advances at once.
	static void AdvanceStateNow();

private:
	int _uncaughtAtConstruction;
	static int advanceStateBlocks;
};
