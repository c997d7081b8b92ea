#pragma once

#include <cstdint>
#include <functional>
#include <map>

// Decides the pointer's shape from numbered reasons: the shape of the
// highest-numbered registered item shows, the arrow when none is registered.
// The platform's cursor is set only when the shown shape changes at the end
// of the outermost XStopPointerChanges scope; every AddItem and RemoveItem
// opens its own scope. The most recently made manager is the current one,
// for RestorePointer.
class XPointerManager
{
public:
	// The platform's theme cursor numbers: 0 arrow, 8 closed hand, 9 open hand.
	typedef std::int32_t XPointerType;
	static constexpr XPointerType kArrow = 0;
	static constexpr XPointerType kClosedHand = 8;
	static constexpr XPointerType kOpenHand = 9;

	XPointerManager();
	~XPointerManager();
	XPointerManager(XPointerManager const&) = delete;
	XPointerManager& operator=(XPointerManager const&) = delete;

	void AddItem(std::uint32_t item, XPointerType type);
	void RemoveItem(std::uint32_t item);
	void SetIsOverItem(std::uint32_t item, XPointerType type, bool over);
	XPointerType GetCurrentPointerType() const;

	static void SetPointerType(XPointerType type);
	static void CheckAndHandlePointerChange(XPointerType oldType, XPointerType newType);
	// Sets the current manager's shape, changed or not; nothing without a manager.
	static void RestorePointer();

	class XStopPointerChanges
	{
	public:
		explicit XStopPointerChanges(XPointerManager& manager);
		~XStopPointerChanges();
		XStopPointerChanges(XStopPointerChanges const&) = delete;
		XStopPointerChanges& operator=(XStopPointerChanges const&) = delete;

	private:
		XPointerManager& _manager;
	};

	// Registers an item for exactly its own lifetime.
	class XPointerAction
	{
	public:
		XPointerAction(XPointerManager& manager, std::uint32_t item, XPointerType type);
		virtual ~XPointerAction();
		XPointerAction(XPointerAction const&) = delete;
		XPointerAction& operator=(XPointerAction const&) = delete;

	private:
		std::uint32_t _item;
		XPointerManager& _manager;
	};

	class XDraggingPointerAction : public XPointerAction
	{
	public:
		XDraggingPointerAction(XPointerManager& manager, std::uint32_t item);
	};

private:
	std::map<std::uint32_t, XPointerType, std::greater<std::uint32_t>> _items;
	std::int32_t _stopDepth;
	XPointerType _savedType;

	static XPointerManager* manager;
};
