/*
 * Keeps a map from item number to pointer shape, ordered highest number first, so the first entry
 * is the shape to show. Every change to the map runs inside an XStopPointerChanges scope. These
 * scopes nest by a depth counter, and the platform cursor is touched only when the outermost scope
 * closes and the shape differs from the one saved when it opened.
 */
#include "XPointerManager.h"

#include "Carbon.h"

XPointerManager* XPointerManager::manager = nullptr;

XPointerManager::XPointerManager() : _stopDepth(0), _savedType(kArrow)
{
	manager = this;
}

XPointerManager::~XPointerManager()
{
	// Clearing inside a scope sends the cursor back to the arrow when the scope closes, if another
	// shape was showing.
	XStopPointerChanges stop(*this);
	_items.clear();
	if (manager == this)
		manager = nullptr;
}

void XPointerManager::AddItem(std::uint32_t item, XPointerType type)
{
	XStopPointerChanges stop(*this);
	// A repeated item number simply takes the new shape.
	_items[item] = type;
}

void XPointerManager::RemoveItem(std::uint32_t item)
{
	XStopPointerChanges stop(*this);
	_items.erase(item);
}

void XPointerManager::SetIsOverItem(std::uint32_t item, XPointerType type, bool over)
{
	if (over)
		AddItem(item, type);
	else
		RemoveItem(item);
}

XPointerManager::XPointerType XPointerManager::GetCurrentPointerType() const
{
	// With items 3 (open hand) and 7 (closed hand), begin() is item 7 because of the greater
	// comparator, so the closed hand shows.
	return _items.empty() ? kArrow : _items.begin()->second;
}

void XPointerManager::SetPointerType(XPointerType type)
{
	SetThemeCursor(type);
}

void XPointerManager::CheckAndHandlePointerChange(XPointerType oldType, XPointerType newType)
{
	if (newType != oldType)
		SetPointerType(newType);
}

void XPointerManager::RestorePointer()
{
	if (manager != nullptr)
		SetPointerType(manager->GetCurrentPointerType());
}

XPointerManager::XStopPointerChanges::XStopPointerChanges(XPointerManager& manager) : _manager(manager)
{
	if (_manager._stopDepth == 0)
		_manager._savedType = _manager.GetCurrentPointerType();
	++_manager._stopDepth;
}

XPointerManager::XStopPointerChanges::~XStopPointerChanges()
{
	if (--_manager._stopDepth == 0)
		CheckAndHandlePointerChange(_manager._savedType, _manager.GetCurrentPointerType());
}

XPointerManager::XPointerAction::XPointerAction(XPointerManager& manager, std::uint32_t item, XPointerType type)
	: _item(item), _manager(manager)
{
	_manager.AddItem(item, type);
}

XPointerManager::XPointerAction::~XPointerAction()
{
	_manager.RemoveItem(_item);
}

XPointerManager::XDraggingPointerAction::XDraggingPointerAction(XPointerManager& manager, std::uint32_t item)
	: XPointerAction(manager, item, kClosedHand)
{
}
