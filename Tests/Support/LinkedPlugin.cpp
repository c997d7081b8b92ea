/*
 * Keeps one test-given body in a function-local static; every bundle made here shares one entry
 * point that forwards the selector and record to it, so making another bundle replaces the body
 * that earlier bundles call.
 */
#include "LinkedPlugin.h"

namespace Wendale::TestSupport
{

	namespace
	{

		PluginBody& CurrentBody()
		{
			static PluginBody body;
			return body;
		}

		void LinkedEntryPoint(short selector, FilterRecord* record, long*, short* result)
		{
			*result = CurrentBody()(selector, *record);
		}

	} // namespace

	std::shared_ptr<HostStandin::PluginBundle> MakeLinkedPlugin(PluginBody body)
	{
		CurrentBody() = std::move(body);
		return HostStandin::PluginBundle::FromEntryPoint(LinkedEntryPoint);
	}

	short CallStart(HostStandin::HostStandin& host, std::function<short(FilterRecord&)> body)
	{
		auto plugin = MakeLinkedPlugin([body](short selector, FilterRecord& record) -> short {
			// Any selector other than start returns 0 without running body.
			return selector == kWPSelectorStart ? body(record) : short{0};
		});
		return host.Call(*plugin, kWPSelectorStart);
	}

} // namespace Wendale::TestSupport
