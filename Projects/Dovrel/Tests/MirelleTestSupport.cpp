/*
 * Builds the shared pieces the Mirelle run tests use: the linked plugin bundle, host options that
 * replay a focus and grain without the dialog, flat documents, and a way to drive an
 * XDovrelAlgorithm directly inside a host start call. Preview is built on WithAlgorithm, so its
 * check runs inside that start call, with the filter record still locked, after the pane has been
 * processed.
 */
#include "MirelleTestSupport.h"
#include "TestHost.h"

#include "LinkedPlugin.h"
#include "LinkedProduct.h"
#include "XDovrelAlgorithm.h"
#include "XPSFilterRecordLock.h"
#include "XPSPixelBuffer.h"

using namespace Wendale::HostStandin;
using namespace Wendale::TestSupport;

namespace Wendale::TestSupport
{
	std::shared_ptr<PluginBundle> Mirelle()
	{
		return Wendale::TestSupport::GetLinkedProduct(MIRELLE_PROPERTIES);
	}

	HostOptions Replay(double focus, double grain)
	{
		HostOptions options = TestHostOptions();
		options.playInfo = kWPPlayWithoutDialog;
		// The descriptor starts from the defaults in the properties file, so every key other than
		// doV0 and doV2 keeps its default value.
		options.descriptor = PluginProperties::LoadFromFile(MIRELLE_PROPERTIES).Defaults();
		options.descriptor->Set(MakeKey("doV0"), focus);
		options.descriptor->Set(MakeKey("doV2"), grain);
		return options;
	}

	Document Flat(int width, int height, int16_t mode, std::vector<double> const& values)
	{
		Document document(width, height, mode);
		for (int y = 0; y < height; ++y)
			for (int x = 0; x < width; ++x)
				for (int k = 0; k < document.Planes(); ++k)
					document.Set(x, y, k, unsigned(values[std::size_t(k)] * document.FullScale()));
		return document;
	}

	void WithAlgorithm(TestHost& host, double focus, double grain,
					   std::function<void(XDovrelAlgorithm&, XKestraneParameters&)> const& body)
	{
		short const result = CallStart(host, [&](FilterRecord& record) -> short {
			XPSFilterRecordLock lock(&record, kWPSelectorStart);
			XDovrelAlgorithm algorithm;
			XKestraneParameters parameters;
			parameters.SetFocusAdjustment(float(focus));
			// The grain amount is multiplied by kAmountToNormaliseGaussianVarianceBy before it is
			// stored as the variance.
			parameters.SetGaussianVariance(float(grain) * XKestraneParameters::kAmountToNormaliseGaussianVarianceBy);
			// XDovrelAlgorithm::SetIsAutomation passes the flag on to the parameters too, so both
			// the algorithm and the parameters are marked automated.
			algorithm.SetIsAutomation(parameters, true);
			body(algorithm, parameters);
			return 0;
		});
		EXPECT_EQ(0, result);
	}

	void Preview(Document& document, double focus, double grain, XMathRectInt<2, int> const& pane,
				 std::function<void(XPSPixelMap&, XDovrelAlgorithm&, XKestraneParameters&)> const& check)
	{
		TestHost host(document);
		WithAlgorithm(host, focus, grain, [&](XDovrelAlgorithm& algorithm, XKestraneParameters& parameters) {
			XPSLockedPixelBuffer buffer(pane, document.Mode());
			XPSPixelMap map = buffer.GetPixelMap();
			// Output level 0 with the last argument true processes the pane as a preview; the
			// tests' whole-image runs pass false here. check runs while the algorithm and its
			// filter are still alive.
			algorithm.ProcessInToDstSelf(map, 0, parameters, true);
			check(map, algorithm, parameters);
		});
	}
}
