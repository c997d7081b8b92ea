/*
 * Checks the standard alerts and the pointer manager against the windowing toolbox's scripted
 * backend, which records each alert, answers questions from a scripted list and counts cursor
 * changes. Alerts are checked for type, texts and buttons, and for their output to standard error
 * when no backend is set. The pointer manager is expected to show the cursor of the highest
 * registered item, to set the cursor only when what shows changes, and to hold changes while any
 * of its stop scopes is open.
 */
#include <gtest/gtest.h>

#include "ScriptedBackend.h"
#include "XDialogUtils.h"
#include "XPointerManager.h"

using namespace Windowing;

TEST(StandardAlerts, TypesTextsAndButtons)
{
	// Errors use the stop alert type; the other three kinds use the note type.
	ScriptedBackend backend;
	struct Case
	{
		void (*show)(std::string const&, std::string const&);
		AlertType type;
	} const cases[] = {{&XDialogUtils::ShowErrorMessageBox, kAlertStopAlert},
					   {&XDialogUtils::ShowInformationMessageBox, kAlertNoteAlert},
					   {&XDialogUtils::ShowMessageBox, kAlertNoteAlert},
					   {&XDialogUtils::ShowWarningBox, kAlertNoteAlert}};
	for (Case const& c : cases)
		c.show("the message", "");
	ASSERT_EQ(4u, Alerts().size());
	for (size_t i = 0; i < 4; ++i)
	{
		EXPECT_EQ(cases[i].type, Alerts()[i].type) << i;
		// The title is the main text (empty here), the message the explanation.
		EXPECT_EQ("", Alerts()[i].title);
		EXPECT_EQ("the message", Alerts()[i].message);
		EXPECT_EQ("", Alerts()[i].cancelText);
	}
}

TEST(StandardAlerts, TheQuestionAnswersYesOnlyForItsDefaultButton)
{
	ScriptedBackend backend;
	// Scripted answers are used in order: Cancel reads as No, then OK as Yes.
	backend.AnswerAlerts({kAlertStdAlertCancelButton, kAlertStdAlertOKButton});
	// The question comes first and the title second, so the recorded title is "List not found".
	EXPECT_FALSE(XDialogUtils::ShowWarningYesNoBox("Search again?", "List not found"));
	EXPECT_TRUE(XDialogUtils::ShowWarningYesNoBox("Search again?", "List not found"));
	Alert const& asked = Alerts().back();
	EXPECT_EQ(kAlertNoteAlert, asked.type);
	EXPECT_EQ("List not found", asked.title);
	EXPECT_EQ("Search again?", asked.message);
	EXPECT_EQ("Yes", asked.defaultText);
	EXPECT_EQ("No", asked.cancelText);
	EXPECT_EQ(kAlertStdAlertOKButton, asked.defaultButton);
	EXPECT_EQ(kAlertStdAlertCancelButton, asked.cancelButton);
}

TEST(StandardAlerts, WithoutAWindowTheyGoToStandardErrorAndTheQuestionReadsNo)
{
	// SetBackend returns the backend it replaces, null here because this test sets none.
	ASSERT_EQ(nullptr, SetBackend(nullptr));
	::testing::internal::CaptureStderr();
	XDialogUtils::ShowErrorMessageBox("Could not complete the command.", "");
	bool const answer = XDialogUtils::ShowWarningYesNoBox("Search again?", "List not found");
	// The error prints only its message because its title is empty; the question prints "title:
	// message" and counts as No.
	EXPECT_EQ("Could not complete the command.\nList not found: Search again?\n",
			  ::testing::internal::GetCapturedStderr());
	EXPECT_FALSE(answer);
	Reset();
}

namespace
{
	class PointerManager : public ::testing::Test
	{
	protected:
		int Sets() const { return CursorSetCount(); }
		// A backend per test starts the cursor count at zero for each case.
		ScriptedBackend _backend;
	};

	// The largest id, passed to the drag action below, so it outranks item 0.
	std::uint32_t const kDragging = 0xFFFFFFFFu;
}

TEST_F(PointerManager, TheHighestItemShowsAndEveryRealChangeSetsTheCursorOnce)
{
	XPointerManager manager;
	manager.AddItem(0, XPointerManager::kOpenHand);
	manager.AddItem(kDragging, XPointerManager::kClosedHand);
	// Both additions changed the shown cursor, first to the open hand and then to the closed hand,
	// so there were two sets.
	EXPECT_EQ(XPointerManager::kClosedHand, CurrentCursor());
	EXPECT_EQ(2, Sets());
	manager.AddItem(0, XPointerManager::kArrow); // hidden beneath the drag: no change shows
	EXPECT_EQ(2, Sets());
	manager.AddItem(0, XPointerManager::kOpenHand);
	manager.RemoveItem(kDragging);
	EXPECT_EQ(XPointerManager::kOpenHand, CurrentCursor());
	manager.RemoveItem(12345); // not registered
	manager.SetIsOverItem(0, XPointerManager::kOpenHand, false);
	EXPECT_EQ(XPointerManager::kArrow, CurrentCursor());
	// Four sets in all: open hand, closed hand, open hand again after the drag ends, and the arrow
	// once the pointer leaves item 0. The hidden addition and the removal of an unknown id set
	// nothing.
	EXPECT_EQ(4, Sets());
}

TEST_F(PointerManager, ScopesBatchChangesUntilTheOutermostEnds)
{
	XPointerManager manager;
	{
		// Inside the scope the item is added and removed again, so when the scope ends there is
		// nothing new to show and no cursor is set.
		XPointerManager::XStopPointerChanges outer(manager);
		manager.AddItem(0, XPointerManager::kOpenHand);
		manager.RemoveItem(0);
	}
	EXPECT_EQ(0, Sets());
	{
		XPointerManager::XStopPointerChanges outer(manager);
		{
			XPointerManager::XStopPointerChanges inner(manager);
			manager.AddItem(0, XPointerManager::kOpenHand);
		}
		// The inner scope's end does not apply the change while the outer scope is open; only the
		// outer end sets the cursor, once.
		EXPECT_EQ(0, Sets());
	}
	EXPECT_EQ(1, Sets());
	{
		// The drag action shows the closed hand while it lives, and its end brings back item 0's
		// open hand.
		XPointerManager::XDraggingPointerAction drag(manager, kDragging);
		EXPECT_EQ(XPointerManager::kClosedHand, CurrentCursor());
	}
	EXPECT_EQ(XPointerManager::kOpenHand, CurrentCursor());
}

TEST_F(PointerManager, RestoreSetsTheShownCursorOnlyWhileAManagerExists)
{
	{
		XPointerManager manager;
		// With no items registered, restoring shows the arrow and counts as a set.
		XPointerManager::RestorePointer();
		EXPECT_EQ(1, Sets());
		EXPECT_EQ(XPointerManager::kArrow, CurrentCursor());
		manager.AddItem(0, XPointerManager::kOpenHand);
	}
	// The manager's end puts the arrow back.
	EXPECT_EQ(XPointerManager::kArrow, CurrentCursor());
	int const before = Sets();
	// With no manager left, restoring sets nothing.
	XPointerManager::RestorePointer();
	EXPECT_EQ(before, Sets());
}
