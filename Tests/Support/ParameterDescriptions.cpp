/*
 * Checks a product's property resource against its dialog. The labels each parameter names must
 * appear as a control's text or title in the loaded window descriptions. For each parameter shown
 * on a scale, its dialog number must match what the test's ShownNumber function gives, and must
 * read back to the value.
 */
#include "ParameterDescriptions.h"

#include "PluginProperties.h"
#include "WindowingCore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace Wendale::TestSupport
{

	using Wendale::HostStandin::DialogScale;
	using Wendale::HostStandin::PluginProperties;
	using Wendale::HostStandin::ScriptingParameter;

	void ExpectDialogLabelsInTheWindow(std::string const& properties, std::string const& windowDescription)
	{
		OpaqueIBNibRef loaded;
		std::string message;
		ASSERT_EQ(noErr, Windowing::LoadDescriptions(windowDescription, loaded, message)) << message;
		std::set<std::string> labels;
		// Both the text and the title of each control go into one set, so a label may match
		// either.
		for (Windowing::WindowDescription const& window : loaded.windows)
			for (Windowing::ControlDescription const& control : window.controls)
				labels.insert({control.text, control.title});
		for (ScriptingParameter const& parameter : PluginProperties::LoadFromFile(properties).parameters)
		{
			EXPECT_TRUE(parameter.used || parameter.dialogLabels.empty()) << parameter.key;
			EXPECT_TRUE(!parameter.used || !parameter.about.empty()) << parameter.key << " says nothing";
			for (std::string const& label : parameter.dialogLabels)
				EXPECT_TRUE(labels.count(label)) << parameter.key << ": \"" << label << "\" is not in its window";
		}
	}

	void ExpectTheDialogScalesOf(std::string const& properties, std::vector<ShownNumber> const& shown)
	{
		for (ScriptingParameter const& parameter : PluginProperties::LoadFromFile(properties).parameters)
		{
			// A parameter without labels or without a scale shows no number and is skipped.
			if (parameter.dialogLabels.empty() || parameter.dialogScale.kind == DialogScale::Kind::None)
				continue;
			auto const row =
				std::find_if(shown.begin(), shown.end(), [&](ShownNumber const& s) { return parameter.key == s.key; });
			ASSERT_NE(shown.end(), row) << parameter.key << " is not checked here";
			double const low = std::get<double>(*parameter.minimum), high = std::get<double>(*parameter.maximum);
			// With minimum 0 and maximum 200, these parts give the values 20, 74, 100 and 180.
			for (double part : {0.1, 0.37, 0.5, 0.9})
			{
				float const value = static_cast<float>(low + part * (high - low));
				double const said = parameter.DialogNumber(value);
				double const number = row->number(value);
				// The tolerance is absolute up to magnitude 1 and relative above it: for said 250
				// and tolerance 0.01, 247.5 to 252.5 pass.
				EXPECT_LE(number, said + row->tolerance * std::max(1.0, std::fabs(said)))
					<< parameter.key << "=" << value;
				EXPECT_GE(number, said - row->tolerance * std::max(1.0, std::fabs(said)))
					<< parameter.key << "=" << value;
				// The round trip may drift by 1e-5 of the maximum.
				EXPECT_NEAR(value, parameter.ValueOfDialogNumber(said), 1e-5 * high) << parameter.key;
			}
		}
	}

}
