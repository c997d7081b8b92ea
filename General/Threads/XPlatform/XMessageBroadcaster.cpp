/*
 * Delivers messages to listeners held through weak pointers in a list guarded by a mutex.
 * BroadcastMessage locks the list and walks it. It calls each listener that is still alive and
 * erases the entries whose listeners have gone. XConnection adds a second weak hop, so the
 * broadcaster's entry lives only as long as the caller keeps the connection, whatever the
 * handler's own lifetime.
 */
#include "XMessageBroadcaster.h"

XMessageBroadcaster::XConnection::XConnection(boost::shared_ptr<XMessageHandler const> const& handler)
	: _handler(handler)
{
}

void XMessageBroadcaster::XConnection::HandleMessage(boost::shared_ptr<XMessage> const& message) const
{
	ForwardMessage(message);
}

void XMessageBroadcaster::XConnection::ForwardMessage(boost::shared_ptr<XMessage> const& message) const
{
	// The locked pointer keeps the handler alive for the whole call, even if its other owners
	// release it meanwhile.
	boost::shared_ptr<XMessageHandler const> const handler = _handler.lock();
	if (handler)
		handler->HandleMessage(message);
}

XMessageBroadcaster::XMessageBroadcaster() : _listeners(ManufactureListenerSet())
{
}

void XMessageBroadcaster::AddListener(boost::shared_ptr<XMessageHandler const> const& handler)
{
	XMutexedObject<boost::shared_ptr<XListenerList>>::XWriteLock const listeners(_listeners);
	AddListenerToSet(**listeners, handler);
}

boost::shared_ptr<XMessageBroadcaster::XConnection>
XMessageBroadcaster::ManufactureConnectionToHandler(boost::shared_ptr<XMessageHandler const> const& handler)
{
	// The list holds the connection only weakly, so a caller that drops the returned pointer loses
	// the entry at the next broadcast.
	boost::shared_ptr<XConnection> const connection(new XConnection(handler));
	AddListener(connection);
	return connection;
}

void XMessageBroadcaster::BroadcastMessage(boost::shared_ptr<XMessage> const& message) const
{
	// The write lock is taken even though this method is const, since the walk may erase stale
	// entries from the list.
	XMutexedObject<boost::shared_ptr<XListenerList>>::XWriteLock const listeners(_listeners);
	BroadcastMessageToSet(message, **listeners);
}

boost::shared_ptr<XMessageBroadcaster::XListenerList> XMessageBroadcaster::ManufactureListenerSet()
{
	return boost::shared_ptr<XListenerList>(new XListenerList);
}

void XMessageBroadcaster::AddListenerToSet(XListenerList& listeners,
										   boost::shared_ptr<XMessageHandler const> const& handler)
{
	listeners.push_back(handler);
}

float XMessageBroadcaster::BroadcastMessageToSet(boost::shared_ptr<XMessage> const& message, XListenerList& listeners)
{
	float visited = 0;
	float stale = 0;
	// The iterator advances only when nothing was erased, because erase already returns the entry
	// after the removed one.
	for (XListenerList::iterator entry = listeners.begin(); entry != listeners.end();)
	{
		visited += 1;
		if (TryToSendMessageToListenerAndReturnTrueIfNowStale(message, entry->lock()))
		{
			stale += 1;
			entry = listeners.erase(entry);
		}
		else
			++entry;
	}
	// For example, four entries with one gone give 1 / 4 = 0.25.
	return stale / visited;
}

bool XMessageBroadcaster::TryToSendMessageToListenerAndReturnTrueIfNowStale(
	boost::shared_ptr<XMessage> const& message, boost::shared_ptr<XMessageHandler const> const& handler)
{
	if (!handler)
		return true;
	handler->HandleMessage(message);
	return false;
}
