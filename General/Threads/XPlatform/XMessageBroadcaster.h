#pragma once

#include <list>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "XMultiThreadedMutexedObject.h"

// The base of every message.
class XMessage
{
public:
	virtual ~XMessage() = default;
};

// The base of every listener.
class XMessageHandler
{
public:
	virtual ~XMessageHandler() = default;
	virtual void HandleMessage(boost::shared_ptr<XMessage> const& message) const = 0;
};

// Sends messages to listeners that it holds weakly: a listener leaves the list
// at the first broadcast after its last owner let it go. Listeners are called
// with the list locked, so a listener must not add listeners to, or broadcast
// through, the broadcaster that calls it.
class XMessageBroadcaster
{
public:
	typedef std::list<boost::weak_ptr<XMessageHandler const>> XListenerList;

	// Forwards messages to a handler that it holds weakly.
	class XConnection : public XMessageHandler
	{
	public:
		explicit XConnection(boost::shared_ptr<XMessageHandler const> const& handler);
		void HandleMessage(boost::shared_ptr<XMessage> const& message) const override;
		// Does nothing when the handler has gone.
		void ForwardMessage(boost::shared_ptr<XMessage> const& message) const;

	private:
		boost::weak_ptr<XMessageHandler const> _handler;
	};

	XMessageBroadcaster();
	virtual ~XMessageBroadcaster() = default;

	// A handler added more than once receives each message once per entry.
	void AddListener(boost::shared_ptr<XMessageHandler const> const& handler);
	// A new connection to the handler, added as a listener; messages flow for
	// as long as the caller keeps the connection.
	boost::shared_ptr<XConnection>
	ManufactureConnectionToHandler(boost::shared_ptr<XMessageHandler const> const& handler);
	void BroadcastMessage(boost::shared_ptr<XMessage> const& message) const;

	static boost::shared_ptr<XListenerList> ManufactureListenerSet();
	static void AddListenerToSet(XListenerList& listeners, boost::shared_ptr<XMessageHandler const> const& handler);
	// Sends the message to every listener still there and erases those that
	// have gone; answers the fraction of the entries visited that had gone
	// (not a number for an empty list).
	static float BroadcastMessageToSet(boost::shared_ptr<XMessage> const& message, XListenerList& listeners);
	// Sends the message when the handler is there; true when it has gone.
	static bool
	TryToSendMessageToListenerAndReturnTrueIfNowStale(boost::shared_ptr<XMessage> const& message,
													  boost::shared_ptr<XMessageHandler const> const& handler);

private:
	mutable XMutexedObject<boost::shared_ptr<XListenerList>> _listeners;
};
