// Orvane's parameters and plug-in identity: the store, the dialog conversions,
// level scaling, the values taken from storage, the scripting keys and the about text.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ProductVersion.h"
#include "XDataHolderException.h"
#include "XDataHolderUsingMap.h"
#include "XOrvaneParameters.h"
#include "XPelmoraPlugin.h"

namespace
{
	// Returns a default store with sigma (key 0) and amount (key 1) replaced; keys 2 and 3 keep
	// their defaults.
	boost::shared_ptr<XDataHolder> Holder(float sigma, float amount)
	{
		boost::shared_ptr<XDataHolder> holder = XOrvaneParameters::GenerateDefaultDataHolder();
		holder->SetFloat(0, sigma);
		holder->SetFloat(1, amount);
		return holder;
	}
}

TEST(OrvaneParameters, DefaultStoreHasFourTypedKeys)
{
	// Keys 0 to 2 hold floats (sigma 60, amount 0.3, and 0.5 for key 2), and key 3 holds a boolean
	// that is false by default.
	boost::shared_ptr<XDataHolder> const holder = XOrvaneParameters::GenerateDefaultDataHolder();
	EXPECT_EQ(60.0f, holder->GetFloat(0));
	EXPECT_EQ(0.3f, holder->GetFloat(1));
	EXPECT_EQ(0.5f, holder->GetFloat(2));
	EXPECT_FALSE(holder->GetBoolean(3));
	EXPECT_EQ(typeid(bool), holder->GetTypeForKey(3));
	EXPECT_EQ(typeid(float), holder->GetTypeForKey(2));
}

TEST(OrvaneParameters, DialogConversionsAndLevelScaling)
{
	XOrvaneParameters p;
	// The dialog shows sigma ten times over (60 as 600) and amount in whole percent (0.3 as 30),
	// so 605 coming from the dialog means sigma 60.5.
	EXPECT_EQ(600, p.GetSigmaForDialog());
	EXPECT_EQ(30, p.GetAmountForDialog());
	p.SetSigmaFromDialog(605);
	EXPECT_EQ(60.5f, p.GetSigma());
	EXPECT_EQ(605, p.GetSigmaForDialog());

	p.SetSigma(60.0f);
	struct
	{
		int level;
		float sigma;
	} const levels[] = {{0, 60.0f}, {-1, 30.0f}, {-2, 15.0f}, {-3, 7.5f}};
	// Each level below 0 halves sigma, from 60 at level 0 to 7.5 at level -3, while the amount
	// stays 0.3. The scaled copies are new objects, so p keeps 60.
	for (auto const& l : levels)
	{
		boost::shared_ptr<XOrvaneParameters> const atLevel = p.GetParamsAtLevel(l.level);
		EXPECT_EQ(l.sigma, atLevel->GetSigma()) << l.level;
		EXPECT_EQ(0.3f, atLevel->GetAmount()) << l.level;
	}
	EXPECT_EQ(60.0f, p.GetSigma());
}

TEST(OrvaneParameters, StoredValuesAreBroughtIntoTheDialogRanges)
{
	float const nan = std::numeric_limits<float>::quiet_NaN();
	float const inf = std::numeric_limits<float>::infinity();
	// Finite values are clamped: sigma to 0..100 and amount to 0..1, so 250 and 2 give 100 and 1.
	// A NaN or an infinity in either parameter falls back to that parameter's default, 60 or 0.3.
	struct
	{
		float sigma, amount;
		float expectedSigma, expectedAmount;
	} const cases[] = {
		{42.5f, 0.7f, 42.5f, 0.7f},   {0.0f, 1.0f, 0.0f, 1.0f},   {100.0f, 0.0f, 100.0f, 0.0f},
		{250.0f, 2.0f, 100.0f, 1.0f}, {-3.0f, -0.5f, 0.0f, 0.0f}, {nan, inf, 60.0f, 0.3f},
		{-inf, nan, 60.0f, 0.3f},
	};
	for (auto const& c : cases)
	{
		boost::shared_ptr<XSelfDescriber> const made =
			XOrvaneParameters().ManufactureFromHolderSelf(*Holder(c.sigma, c.amount));
		XOrvaneParameters const& p = dynamic_cast<XOrvaneParameters const&>(*made);
		EXPECT_EQ(c.expectedSigma, p.GetSigma()) << c.sigma;
		EXPECT_EQ(c.expectedAmount, p.GetAmount()) << c.amount;
	}
}

TEST(OrvaneParameters, AHolderWithoutTheKeysOrTypesIsRefused)
{
	// A holder without any of the four keys cannot build parameters.
	XDataHolderUsingMap empty;
	EXPECT_THROW(XOrvaneParameters{empty}, XDataHolderException);
	boost::shared_ptr<XDataHolder> wrong = XOrvaneParameters::GenerateDefaultDataHolder();
	// Key 3 stored as a float instead of a boolean is refused just like a missing key.
	wrong->SetFloat(3, 1.0f);
	EXPECT_THROW(XOrvaneParameters{*wrong}, XDataHolderException);
}

TEST(OrvaneParameters, ClonesKeepEveryValue)
{
	boost::shared_ptr<XDataHolder> holder = Holder(12.5f, 0.25f);
	// Keys 2 and 3 are moved away from their defaults so the clone is seen to carry them as well.
	// So does a level copy, which scales only sigma.
	holder->SetFloat(2, 0.75f);
	holder->SetBoolean(3, true);
	XOrvaneParameters const original(*holder);
	boost::shared_ptr<XDataHolder> const copied = original.GetClone()->GetDataHolder();
	for (int key : {0, 1, 2})
		EXPECT_EQ(holder->GetFloat(key), copied->GetFloat(key)) << key;
	EXPECT_TRUE(copied->GetBoolean(3));
	EXPECT_EQ(0.75f, original.GetCloneThis()->GetParamsAtLevel(-1)->GetDataHolder()->GetFloat(2));
}

TEST(OrvanePlugin, IdentityScriptingKeysAndAboutText)
{
	XPelmoraPlugin plugin;
	EXPECT_EQ("Orvane V2", plugin.GetProductName());
	EXPECT_EQ(WENDALE_PRODUCT_VERSION, plugin.GetVersionString());
	EXPECT_EQ(2, plugin.GetMajorVersion());
	EXPECT_FALSE(plugin.PluginIsBeta());
	EXPECT_EQ("", plugin.GetVersionSuffix());
	// Scripting keys peL0 to peL3 belong to parameter keys 0 to 3, in that order.
	std::uint32_t const keys[] = {WP_FOURCC('p', 'e', 'L', '0'), WP_FOURCC('p', 'e', 'L', '1'),
								  WP_FOURCC('p', 'e', 'L', '2'), WP_FOURCC('p', 'e', 'L', '3')};
	for (int key = 0; key < 4; ++key)
		EXPECT_EQ(keys[key], plugin.GetPluginPSKey(key)) << key;
	// The about text is the base plug-in's text followed by the product's own paragraph after a
	// blank line.
	EXPECT_EQ(plugin.XPSPlugin::GetAboutString() +
				  "\n\nOrvane corrects problems caused by differing exposure levels in images. For more "
				  "information, see our website.",
			  plugin.GetAboutString());
}
