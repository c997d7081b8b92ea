/*
 * Exercises three threading utilities: a value guarded by a mutex and reached through write locks,
 * a broadcaster that sends messages to a list of listeners and erases entries whose listener has
 * gone, and a value box that broadcasts through its own broadcaster on each set. A counting
 * handler records every delivery, can read the value of the float box that sent it, and can be
 * told to throw. The values the tests expect from a broadcast to a list match the share of entries
 * found gone.
 */
#include <cmath>
#include <future>
#include <map>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "XMessageBroadcaster.h"
#include "XMultiThreadedMutexedObject.h"
#include "XValueHolder.h"

namespace
{
	typedef XMutexedObject<std::map<int, int>> GuardedMap;

	// Counts the messages it receives; optionally reads the value of the
	// holder that sent them, or fails.
	class CountingHandler : public XMessageHandler
	{
	public:
		// HandleMessage is const, so the fields it updates are mutable. The count rises before the
		// optional throw, so a failing handler is still counted.
		void HandleMessage(boost::shared_ptr<XMessage> const& message) const override
		{
			++count;
			typedef XValueHolder<float>::XValueChangedMessage Changed;
			// Only value-changed messages from a float holder are read; any other message is just
			// counted.
			if (Changed const* changed = dynamic_cast<Changed const*>(message.get()))
				lastValue = *changed->GetHolder().GetValue();
			if (fails)
				throw std::runtime_error("handler failed");
		}

		mutable int count = 0;
		mutable float lastValue = 0;
		bool fails = false;
	};

	boost::shared_ptr<XMessage> MakeMessage()
	{
		return boost::shared_ptr<XMessage>(new XMessage);
	}
}

TEST(MutexedObject, TheValueStartsValueInitialisedOrAsACopy)
{
	GuardedMap guarded;
	// A lock dereferences to the guarded value: a default map is empty, a default shared_ptr is
	// null, and a constructor argument sets the starting value.
	EXPECT_TRUE((*GuardedMap::XWriteLock(guarded)).empty());
	XMutexedObject<boost::shared_ptr<float>> pointer;
	EXPECT_FALSE(*XMutexedObject<boost::shared_ptr<float>>::XWriteLock(pointer));
	XMutexedObject<int> seven(7);
	EXPECT_EQ(7, *XMutexedObject<int>::XWriteLock(seven));
	EXPECT_NE(nullptr, seven.GetManagedLockObject());
}

TEST(MutexedObject, WriteLocksSerialiseThreads)
{
	XMutexedObject<long> counter(0);
	std::vector<std::thread> threads;
	// Eight threads each add 10000, so the total of 80000 is reached only if no thread's increment
	// is lost to another's.
	for (int t = 0; t < 8; ++t)
	{
		threads.emplace_back([&counter] {
			for (int i = 0; i < 10000; ++i)
				++*XMutexedObject<long>::XWriteLock(counter);
		});
	}
	for (std::thread& thread : threads)
		thread.join();
	EXPECT_EQ(80000, *XMutexedObject<long>::XWriteLock(counter));
}

TEST(MutexedObject, ATryOnlyLockOnABusyValueHoldsNothing)
{
	GuardedMap guarded;
	std::promise<void> locked;
	std::promise<void> release;
	std::thread holder([&] {
		GuardedMap::XWriteLock const lock(guarded);
		locked.set_value();
		release.get_future().wait();
	});
	locked.get_future().wait();
	{
		// The true argument makes this lock only try. Since the other thread holds the mutex,
		// dereferencing it throws instead of giving access.
		GuardedMap::XWriteLock const attempt(guarded, true);
		EXPECT_THROW(*attempt, XAssertionFailedException);
	}
	// The failed attempt did not unlock the other thread's lock.
	GuardedMap::XWriteLock const second(guarded, true);
	EXPECT_THROW(*second, XAssertionFailedException);
	release.set_value();
	holder.join();
	// Once the holding thread has released the mutex and finished, a try-only lock succeeds and
	// gives write access.
	GuardedMap::XWriteLock const free(guarded, true);
	(*free)[1] = 2;
	EXPECT_EQ(2, (*free)[1]);
}

TEST(MessageBroadcaster, ListenersThatHaveGoneAreErased)
{
	boost::shared_ptr<CountingHandler> const staying(new CountingHandler);
	XMessageBroadcaster::XListenerList listeners;
	// The same listener added twice keeps two entries and is told twice. The two temporaries have
	// no other owner, so the broadcast erases them: 2 of 4 entries gone, hence 0.5.
	XMessageBroadcaster::AddListenerToSet(listeners, staying);
	XMessageBroadcaster::AddListenerToSet(listeners, staying);
	for (int i = 0; i < 2; ++i)
		XMessageBroadcaster::AddListenerToSet(listeners, boost::shared_ptr<CountingHandler>(new CountingHandler));
	EXPECT_EQ(0.5f, XMessageBroadcaster::BroadcastMessageToSet(MakeMessage(), listeners));
	EXPECT_EQ(2u, listeners.size());
	EXPECT_EQ(2, staying->count);

	XMessageBroadcaster::XListenerList gone;
	XMessageBroadcaster::AddListenerToSet(gone, boost::shared_ptr<CountingHandler>(new CountingHandler));
	// Erasing the only entry gives 1.0; a broadcast to the now empty list gives NaN, as 0 of 0.
	EXPECT_EQ(1.0f, XMessageBroadcaster::BroadcastMessageToSet(MakeMessage(), gone));
	EXPECT_TRUE(gone.empty());
	EXPECT_TRUE(std::isnan(XMessageBroadcaster::BroadcastMessageToSet(MakeMessage(), gone)));
}

TEST(MessageBroadcaster, ConnectionsForwardWhileBothSidesLive)
{
	XMessageBroadcaster broadcaster;
	boost::shared_ptr<CountingHandler> handler(new CountingHandler);
	boost::shared_ptr<XMessageBroadcaster::XConnection> connection =
		broadcaster.ManufactureConnectionToHandler(handler);
	broadcaster.BroadcastMessage(MakeMessage());
	EXPECT_EQ(1, handler->count);

	// A connection whose handler has gone stays and forwards nothing.
	boost::weak_ptr<CountingHandler> const watched = handler;
	// The connection outlives its handler, so its entry is kept and nothing is erased, giving 0.
	handler.reset();
	EXPECT_TRUE(watched.expired());
	XMessageBroadcaster::XListenerList listeners;
	XMessageBroadcaster::AddListenerToSet(listeners, connection);
	EXPECT_EQ(0.0f, XMessageBroadcaster::BroadcastMessageToSet(MakeMessage(), listeners));
	EXPECT_EQ(1u, listeners.size());

	// Dropping the connection removes it at the next broadcast.
	connection.reset();
	// The list does not keep the connection alive, so once it is released the next broadcast
	// erases it.
	EXPECT_EQ(1.0f, XMessageBroadcaster::BroadcastMessageToSet(MakeMessage(), listeners));
	EXPECT_TRUE(listeners.empty());
}

TEST(MessageBroadcaster, AFailingListenerStopsTheBroadcastButNotTheBroadcaster)
{
	XMessageBroadcaster broadcaster;
	boost::shared_ptr<CountingHandler> const failing(new CountingHandler);
	failing->fails = true;
	boost::shared_ptr<CountingHandler> const after(new CountingHandler);
	broadcaster.AddListener(failing);
	broadcaster.AddListener(after);
	// The exception reaches the caller, and the listener after the failing one is not told. Both
	// listeners are kept, so the next broadcast reaches the second one.
	EXPECT_THROW(broadcaster.BroadcastMessage(MakeMessage()), std::runtime_error);
	EXPECT_EQ(0, after->count);
	failing->fails = false;
	broadcaster.BroadcastMessage(MakeMessage());
	EXPECT_EQ(1, after->count);
}

TEST(ValueHoldingBox, EverySetBroadcastsAndListenersMayReadTheValue)
{
	XValueHoldingBox<float> box(boost::shared_ptr<float>(new float(1.0f)));
	EXPECT_EQ(1.0f, *box.GetValue());
	EXPECT_EQ(box.GetValue(), box.GetValueButDontBuildIfNotReady());
	boost::shared_ptr<CountingHandler> const handler(new CountingHandler);
	boost::shared_ptr<XMessageBroadcaster::XConnection> const connection =
		box.GetBroadcaster().ManufactureConnectionToHandler(handler);
	// Setting an equal value still broadcasts, and the handler can read the new value from the box
	// during the broadcast.
	box.SetValue(2.0f);
	box.SetValue(2.0f);
	EXPECT_EQ(2, handler->count);
	EXPECT_EQ(2.0f, handler->lastValue);

	boost::shared_ptr<float> const shared(new float(3.0f));
	// Setting a shared pointer keeps that very pointer and also broadcasts.
	box.SetValue(shared);
	EXPECT_EQ(shared, box.GetValue());
	EXPECT_EQ(3, handler->count);
}
