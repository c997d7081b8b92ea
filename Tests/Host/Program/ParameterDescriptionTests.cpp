// What 'filterhost help' says of the products' dialogs, from their property resources,
// against the dialogs themselves: every label it names is a label of the product's
// window description, and the number it says the dialog shows for a value is the one the
// product's own parameter code puts in the dialog's box.
#include "PluginProperties.h"
#include "WindowingCore.h"
#include "XKestraneParameters.h"
#include "XOrvaneParameters.h"
#include "XQuillonParamRegistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

namespace
{

	using Wendale::HostStandin::DialogScale;
	using Wendale::HostStandin::PluginProperties;
	using Wendale::HostStandin::ScriptingParameter;

	// Identifies a product by its folder under PROJECTS_DIR and its display name, which also names
	// its window description file and must match the product column of the Shown table.
	struct Product
	{
		char const* folder; // under Projects
		char const* name;
	};
	// The "Example" entry is checked only for labels; the scale test skips it.
	Product const products[] = {{"Kestrane", "Kestrane V2"},
								{"Dovrel", "Mirelle V2"},
								{"Quillon", "Quillon V2"},
								{"Pelmora", "Orvane V2"},
								{"Example", "Negative V2"}};

	PluginProperties PropertiesOf(Product const& product)
	{
		return PluginProperties::LoadFromFile(std::string(PROJECTS_DIR) + "/" + product.folder +
											  "/Resources/PluginProperties.xml");
	}

	// Every text and title of the controls of the product's windows.
	std::set<std::string> LabelsOf(Product const& product)
	{
		// If loading fails, the failure is recorded but the labels gathered so far are still
		// returned, so each of the product's dialog labels is then reported missing too.
		OpaqueIBNibRef loaded;
		std::string message;
		std::string const path =
			std::string(PROJECTS_DIR) + "/" + product.folder + "/Resources/" + product.name + ".wdesc.xml";
		EXPECT_EQ(noErr, Windowing::LoadDescriptions(path, loaded, message)) << message;
		std::set<std::string> labels;
		for (Windowing::WindowDescription const& window : loaded.windows)
			for (Windowing::ControlDescription const& control : window.controls)
				labels.insert({control.text, control.title});
		return labels;
	}

	TEST(ParameterDescriptions, EveryDialogLabelIsALabelOfTheProductsWindow)
	{
		for (Product const& product : products)
		{
			std::set<std::string> const labels = LabelsOf(product);
			for (ScriptingParameter const& parameter : PropertiesOf(product).parameters)
			{
				// A parameter marked unused may name no dialog labels, and a used one must have
				// non-empty about text.
				EXPECT_TRUE(parameter.used || parameter.dialogLabels.empty()) << parameter.key;
				EXPECT_TRUE(!parameter.used || !parameter.about.empty()) << parameter.key << " says nothing";
				for (std::string const& label : parameter.dialogLabels)
					EXPECT_TRUE(labels.count(label))
						<< product.name << " " << parameter.key << ": \"" << label << "\" is not in its window";
			}
		}
	}

	// The number the product's dialog shows for a value of one of its keys.
	struct Shown
	{
		char const* product;
		char const* key;
		std::function<double(float)> number;
		// The allowed gap is this times the larger of 1 and the help number's magnitude, so it is
		// relative for large numbers and absolute near zero.
		double tolerance; // the boxes that show whole numbers cut off the fraction
	};

	// Starts from a default parameter set's data holder and changes only the given key, so every
	// other key keeps its default when the parameters are rebuilt.
	XKestraneParameters KestraneWith(int key, float value)
	{
		boost::shared_ptr<XDataHolder> const holder = XKestraneParameters().GetDataHolder();
		holder->SetFloat(key, value);
		return XKestraneParameters(*holder);
	}

	std::vector<Shown> const& ShownNumbers()
	{
		// Built once on first call; each row pairs a product name and key with the product's own
		// code for the dialog number, and the scale test fails on any dialog-scaled key with no
		// row here.
		static std::vector<Shown> const shown = {
			// Kestrane's and Mirelle's amount boxes show the amount itself.
			{"Kestrane V2", "keS0",
			 [](float v) { return KestraneWith(XKestraneParameters::kFocusKey, v).GetRawFocusAdjustmentValue(); },
			 1e-4},
			{"Kestrane V2", "keS1",
			 [](float v) {
				 // The mapped value is multiplied by 100 to put it on the scale of the number help
				 // reports.
				 return 100.0 * KestraneWith(XKestraneParameters::kThresholdKey, v).GetThresholdMappedToDisplayRange();
			 },
			 1e-3},
			{"Mirelle V2", "doV0",
			 [](float v) { return KestraneWith(XKestraneParameters::kFocusKey, v).GetRawFocusAdjustmentValue(); },
			 1e-4},
			{"Mirelle V2", "doV2",
			 [](float v) {
				 return KestraneWith(XKestraneParameters::kGaussianVarianceKey, v).GetGaussianVarianceForUser();
			 },
			 1e-4},
			{"Quillon V2", "quL0",
			 [](float v) {
				 XQuillonParamRegistry registry;
				 registry.SetLuminance(v);
				 return 100.0 * registry.GetLuminanceConvertedForDialog();
			 },
			 1e-3},
			{"Quillon V2", "quL1",
			 [](float v) {
				 XQuillonParamRegistry registry;
				 registry.SetChrominance(v);
				 return 100.0 * registry.GetChrominanceConvertedForDialog();
			 },
			 1e-3},
			{"Orvane V2", "peL0",
			 [](float v) {
				 XOrvaneParameters parameters;
				 parameters.SetSigma(v);
				 return parameters.GetSigmaForBox();
			 },
			 1},
			{"Orvane V2", "peL1",
			 [](float v) {
				 XOrvaneParameters parameters;
				 parameters.SetAmount(v);
				 return parameters.GetAmountForDialog();
			 },
			 1},
		};
		return shown;
	}

	TEST(ParameterDescriptions, TheDialogScalesAreTheProductsOwn)
	{
		for (Product const& product : products)
		{
			// The Example product has no rows in the Shown table.
			if (std::string(product.folder) == "Example")
				continue;
			for (ScriptingParameter const& parameter : PropertiesOf(product).parameters)
			{
				// Only keys that appear in a dialog and carry a scale are compared.
				if (parameter.dialogLabels.empty() || parameter.dialogScale.kind == DialogScale::Kind::None)
					continue;
				auto const row = std::find_if(ShownNumbers().begin(), ShownNumbers().end(), [&](Shown const& s) {
					return product.name == std::string(s.product) && parameter.key == s.key;
				});
				// ASSERT ends the whole test at the first key with no row, so later products go
				// unchecked until one is added.
				ASSERT_NE(ShownNumbers().end(), row) << product.name << " " << parameter.key << " is not checked here";
				// Both bounds must be set and hold doubles; any other alternative makes std::get
				// throw.
				double const low = std::get<double>(*parameter.minimum), high = std::get<double>(*parameter.maximum);
				// Each part picks a value inside the range; with low 0 and high 200, 0.37 gives
				// 74.
				for (double part : {0.1, 0.37, 0.5, 0.9})
				{
					float const value = static_cast<float>(low + part * (high - low));
					double const said = parameter.DialogNumber(value);
					double const shown = row->number(value);
					// With said 50 and tolerance 1e-3 the box may differ by 0.05; with said 0.2
					// the limit is 0.001.
					EXPECT_LE(shown, said + row->tolerance * std::max(1.0, std::fabs(said)))
						<< product.name << " " << parameter.key << "=" << value;
					EXPECT_GE(shown, said - row->tolerance * std::max(1.0, std::fabs(said)))
						<< product.name << " " << parameter.key << "=" << value;
					// Mapping help's number back must restore the value to within 1e-5 of the
					// maximum, e.g. 0.001 when high is 100.
					EXPECT_NEAR(value, parameter.ValueOfDialogNumber(said), 1e-5 * high) << parameter.key;
				}
			}
		}
	}

} // namespace
