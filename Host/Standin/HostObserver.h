// What the host stand-in tells of a run as it goes, and the few points at which it lets
// the one watching have a say. Every member does nothing, or answers "go on", unless
// overridden: a stand-in made without an observer serves plug-ins exactly as it would
// with this empty one. The observer is called on whichever thread makes the call it is
// told of (the buffer suite may be called from the plug-in's workers).
#pragma once

#include "PluginAPI.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Wendale::HostStandin
{

	// What the record asked for at one advance-state call (in the coordinate width in use).
	struct AdvanceRequest
	{
		VRect inRect;
		WPSamplingRate inputRate;
		int16_t inLoPlane, inHiPlane;
		VRect outRect;
		int16_t outLoPlane, outHiPlane;
		VRect maskRect;
		WPSamplingRate maskRate;
		WPStatus status; // what the call answered
	};

	struct DisplayCall
	{
		WPPixelMap map;
		VRect srcRect;
		int32_t dstRow, dstColumn;
		void* platformContext;
		std::vector<uint8_t> pixels; // the samples of srcRect, row by row, the mode's channels
		WPStatus status;
	};

	struct PropertyRequest
	{
		uint32_t signature, key;
		int32_t index;
		WPStatus status;
	};

	class HostObserver
	{
	public:
		virtual ~HostObserver() = default;

		// A run begins: the document becomes the source and nothing was delivered yet.
		virtual void RunBegan() {}
		// An advance-state call was answered.
		virtual void Advanced(AdvanceRequest const& request) { (void)request; }
		// An output buffer was handed back to the host (once for each buffer handed out).
		virtual void Committed(VRect const& rect) { (void)rect; }
		virtual void Progressed(int32_t done, int32_t total) { (void)done, (void)total; }
		virtual void PropertyRequested(PropertyRequest const& request) { (void)request; }
		virtual void DisplayCalled(DisplayCall const& call) { (void)call; }
		virtual void URLOpened(std::string const& address) { (void)address; }
		// A line the plug-in showed through the message suite.
		virtual void MessageShown(std::string const& text) { (void)text; }

		// The plug-in polls abort; answering true makes the host answer that the user aborted.
		virtual bool AbortPolled() { return false; }
		// Asked at each advance-state call before the host serves it; an answer is what the
		// call answers, and nothing is delivered.
		virtual std::optional<WPStatus> AdvanceAnswer() { return std::nullopt; }
		// Asked at each buffer-suite allocation; an answer refuses it with that status.
		virtual std::optional<WPStatus> AllocationAnswer() { return std::nullopt; }
		// Host memory or a delivery buffer is about to be handed out, before the host fills
		// any of it: `size` bytes at `bytes` may be written.
		virtual void HandingOut(unsigned char* bytes, std::size_t size) { (void)bytes, (void)size; }
		// Inside a buffer-suite call, after its check that no other call overlaps it.
		virtual void InsideBufferCall() {}
	};

} // namespace Wendale::HostStandin
