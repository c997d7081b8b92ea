// The last-used camera store, the defaults it gives the camera list, the
// user's camera selection over both, and the question for a missing list.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "PreferencesFolderFixture.h"
#include "ScriptedBackend.h"
#include "XKnownCameraCollection.h"
#include "XPhotoshopPluginsStorageForLastUsedCamera.h"
#include "XPixelSizeAndFStopFromUserCameraSelection.h"

using namespace Wendale::TestSupport;

namespace
{
	typedef std::vector<std::string> Names;

	// A fresh preferences folder with the camera list below in its common
	// folder; the store and the list are read anew in each test.
	class LastUsedCamera : public PreferencesFolderFixture
	{
	protected:
		// Forgetting both singletons before and after each test makes every test read the store
		// file and the camera list from its own fresh folder, not from instances cached by an
		// earlier test.
		LastUsedCamera() { Forget(); }
		~LastUsedCamera() override { Forget(); }

		static void Forget()
		{
			XPhotoshopPluginsStorageForLastUsedCamera::ForgetInstance();
			XKnownCameraCollection::ForgetInstance();
		}

		std::string CommonFolder() const { return GetPreferences() + "/Wendale V2/Common"; }
		// The store is a text file of "key:value" lines, key 0 for the manufacturer and key 1 for
		// the model, as the expected contents below show.
		std::string StoreFile() const { return CommonFolder() + "/LastCamera V2"; }

		// Alpha and Zeta both have a model named Shared, with widths 8e-6 and 4e-6, so a lookup
		// must use the maker as well as the model; A1 exists only under Alpha.
		void WriteCameraList()
		{
			std::filesystem::create_directories(CommonFolder());
			WriteFile(CommonFolder() + "/cameradetails.xml",
					  "<manufacturer><name>Alpha</name>"
					  "<camera><model>A1</model><width>5e-6</width></camera>"
					  "<camera><model>Shared</model><width>8e-6</width></camera></manufacturer>"
					  "<manufacturer><name>Zeta</name>"
					  "<camera><model>Shared</model><width>4e-6</width></camera></manufacturer>");
		}
	};

	// Answers the yes/no question as told, through the windowing toolbox's
	// scripted backend, which records each question.
	class AnsweringToolbox
	{
	public:
		// Each toolbox scripts one answer, OK for yes and Cancel for no. The backend lives only as
		// long as the toolbox, so a question asked after it is destroyed finds no window.
		explicit AnsweringToolbox(bool yes)
		{
			_backend.AnswerAlerts({yes ? kAlertStdAlertOKButton : kAlertStdAlertCancelButton});
		}

		// Counts every alert the backend has recorded, so a test can check that exactly one
		// question was asked, or none.
		int Questions() const { return int(Windowing::Alerts().size()); }
		Windowing::Alert const& Last() const { return Windowing::Alerts().back(); }

	private:
		Windowing::ScriptedBackend _backend;
	};
}

TEST_F(LastUsedCamera, NoFileReadsAsEmptyNamesAndEachChangeRewritesBothKeys)
{
	// With no store file, both names read as empty strings, and reading alone creates no file.
	EXPECT_EQ("", *XLastUsedCameraModel::GetLastUsedManufacturer());
	EXPECT_EQ("", *XLastUsedCameraModel::GetLastUsedModel());
	EXPECT_FALSE(Exists(StoreFile()));

	// Setting one name writes both lines; the model not yet set is written with an empty value.
	XLastUsedCameraModel::SetLastUsedManufacturer("Alpha");
	EXPECT_EQ("0:Alpha\n1:\n", ReadFile(StoreFile()));
	XLastUsedCameraModel::SetLastUsedModel("Shared");
	EXPECT_EQ("0:Alpha\n1:Shared\n", ReadFile(StoreFile()));

	// Forgetting the store instance makes the next read come from the file, which shows that the
	// names were written out.
	Forget();
	EXPECT_EQ("Alpha", *XLastUsedCameraModel::GetLastUsedManufacturer());
	EXPECT_EQ("Shared", *XLastUsedCameraModel::GetLastUsedModel());
}

TEST_F(LastUsedCamera, NamesWithColonsAndLineBreaksAndDamagedFiles)
{
	// A colon inside a name survives the round trip, but a line break is stored as a space:
	// "Two\nlines" reads back as "Two lines".
	XLastUsedCameraModel::SetLastUsedManufacturer("Maker: The Second");
	XLastUsedCameraModel::SetLastUsedModel("Two\nlines");
	Forget();
	EXPECT_EQ("Maker: The Second", *XLastUsedCameraModel::GetLastUsedManufacturer());
	EXPECT_EQ("Two lines", *XLastUsedCameraModel::GetLastUsedModel());

	struct Case
	{
		char const* what;
		std::string content;
		char const* maker;
	};
	// Each damaged file must still read. Lines without a recognisable key give an empty maker, the
	// cut-off "0:Alp" still yields "Alp", and a file holding only the model key leaves the maker
	// empty. The explicit length of 9 keeps the embedded zero byte in the string.
	Case const cases[] = {
		{"binary junk", std::string("\x00\xff\x01junk\n\x80", 9), ""},
		{"lines without keys", "Alpha\nShared\n", ""},
		{"an interrupted write", "0:Alp", "Alp"},
		{"the model alone", "1:A1\n", ""},
	};
	for (Case const& c : cases)
	{
		SCOPED_TRACE(c.what);
		WriteFile(StoreFile(), c.content);
		Forget();
		EXPECT_EQ(c.maker, *XLastUsedCameraModel::GetLastUsedManufacturer());
		// After any damaged file, the next set must rewrite the whole store, so it starts with a
		// well-formed maker line followed by the model key.
		XLastUsedCameraModel::SetLastUsedManufacturer("Zeta");
		EXPECT_EQ(0u, ReadFile(StoreFile()).find("0:Zeta\n1:"));
	}
}

TEST_F(LastUsedCamera, TheListsDefaultsComeFromTheStoreWhenTheyStillExist)
{
	WriteCameraList();
	struct Case
	{
		char const* what;
		char const* storedMaker;
		char const* storedModel;
		char const* maker;
		char const* model;
	};
	// The list offers the stored maker only if it is in the list, and the stored model only if
	// that maker has it. A1 is Alpha's, so Zeta gets the " Model..." placeholder; the unknown
	// Omega gets both placeholders, and so does an empty store.
	Case const cases[] = {
		{"both known", "Alpha", "A1", "Alpha", "A1"},
		{"the model is another maker's", "Zeta", "A1", "Zeta", " Model..."},
		{"an unknown maker", "Omega", "A1", " Manufacturer...", " Model..."},
		{"nothing stored", "", "", " Manufacturer...", " Model..."},
	};
	for (Case const& c : cases)
	{
		SCOPED_TRACE(c.what);
		XLastUsedCameraModel::SetLastUsedManufacturer(c.storedMaker);
		XLastUsedCameraModel::SetLastUsedModel(c.storedModel);
		// Only the list is forgotten here, so it is rebuilt from the names just set while the
		// store instance itself stays.
		XKnownCameraCollection::ForgetInstance();
		XKnownCameraCollection const& list = XKnownCameraCollection::GetInstance();
		EXPECT_EQ(c.maker, list.GetDefaultManufacturer());
		EXPECT_EQ(c.model, list.GetDefaultModel());
	}

	XKnownCameraCollection& list = XKnownCameraCollection::GetInstance();
	// Choosing a placeholder reports false. Picking a real maker reports true and stores the model
	// placeholder text itself as the model.
	EXPECT_FALSE(list.NotifyThatManufacturerHasChanged(" Manufacturer..."));
	EXPECT_FALSE(list.NotifyThatModelHasChanged(" Model..."));
	EXPECT_EQ("", *XLastUsedCameraModel::GetLastUsedManufacturer());
	EXPECT_TRUE(list.NotifyThatManufacturerHasChanged("Zeta"));
	EXPECT_EQ("0:Zeta\n1: Model...\n", ReadFile(StoreFile()));
}

TEST_F(LastUsedCamera, TheUsersSelectionGivesThePixelSizeOfItsMakersModel)
{
	WriteCameraList();
	// A selection on an empty store opens on the two placeholders, with neither a pixel size nor
	// an f-number.
	XPixelSizeAndFStopFromUserCameraSelection selection;
	EXPECT_EQ(" Manufacturer...", selection.GetSelectedManufacturer());
	EXPECT_EQ(" Model...", selection.GetSelectedModel());
	EXPECT_FALSE(selection.GetPixelSize());
	EXPECT_FALSE(selection.GetFStop());
	EXPECT_TRUE(XPixelSizeAndFStopFromUserCameraSelection::CameraProfilesLoadedSuccessfully());

	// Passing true with a new maker clears the model back to its placeholder. Passing false for
	// Alpha below keeps Shared selected, so the pixel size moves from Zeta's 4e-6 to Alpha's 8e-6,
	// while the store records the placeholder model.
	selection.SetManufacturerIndex("Zeta", true);
	EXPECT_EQ(" Model...", selection.GetSelectedModel());
	EXPECT_FALSE(selection.GetPixelSize());
	selection.SetModelIndex("Shared");
	ASSERT_TRUE(selection.GetPixelSize());
	EXPECT_EQ(4e-6f, *selection.GetPixelSize());
	selection.SetManufacturerIndex("Alpha", false);
	EXPECT_EQ(8e-6f, *selection.GetPixelSize());
	EXPECT_EQ("0:Alpha\n1: Model...\n", ReadFile(StoreFile()));

	struct Case
	{
		float fStop;
		bool held;
	};
	// Only positive f-numbers are held; 0 and -1 leave the selection without one.
	for (Case const c : {Case{2.8f, true}, Case{0.0f, false}, Case{4.0f, true}, Case{-1.0f, false}})
	{
		selection.SetFStop(c.fStop);
		EXPECT_EQ(c.held, static_cast<bool>(selection.GetFStop())) << c.fStop;
	}

	selection.SetFStop(4.0f);
	// A copy starts with the same f-number and camera, and changes to the copy leave the original
	// untouched. Both still write the one store, which is why the copy's A1 becomes the last
	// camera.
	XPixelSizeAndFStopFromUserCameraSelection copy(selection);
	EXPECT_EQ(4.0f, *copy.GetFStop());
	EXPECT_EQ(8e-6f, *copy.GetPixelSize());
	copy.SetFStop(2.8f);
	copy.SetModelIndex("A1");
	EXPECT_EQ(4.0f, *selection.GetFStop());
	EXPECT_EQ(8e-6f, *selection.GetPixelSize());
	EXPECT_EQ(5e-6f, *copy.GetPixelSize());

	// The next selection opens on the last camera.
	Forget();
	// Forget makes this selection read the store the copy wrote: Alpha, A1, and A1's width of
	// 5e-6.
	XPixelSizeAndFStopFromUserCameraSelection const next;
	EXPECT_EQ("Alpha", next.GetSelectedManufacturer());
	EXPECT_EQ("A1", next.GetSelectedModel());
	EXPECT_EQ(5e-6f, *next.GetPixelSize());

	// The f-number list starts with a "Select..." entry, followed by nineteen values from 1.0 to
	// 22.0.
	Names const fStops = XPixelSizeAndFStopFromUserCameraSelection::GetCameraFStops();
	EXPECT_EQ((Names{"Select...", "1.0", "1.2", "1.4", "1.7", "2.0",  "2.4",  "2.8",  "3.4",  "4.0",
					 "4.8",       "5.6", "6.7", "8.0", "9.5", "11.0", "13.0", "16.0", "19.0", "22.0"}),
			  fStops);
}

TEST_F(LastUsedCamera, AMissingListAsksBeforeMakingABlankOne)
{
	// The list file is never written beforehand, so each call finds it missing.
	std::string const list = CommonFolder() + "/cameradetails.xml";
	{
		AnsweringToolbox no(false);
		// Answering No returns false after exactly one titled question with a non-empty
		// explanation, and leaves no file behind.
		EXPECT_FALSE(XKnownCameraCollection::CameraDetailsFileCouldNotBeFound());
		EXPECT_EQ(1, no.Questions());
		EXPECT_EQ("Camera profiles not found", no.Last().title);
		EXPECT_FALSE(no.Last().message.empty());
		EXPECT_FALSE(Exists(list));
	}
	{
		AnsweringToolbox yes(true);
		// Answering Yes creates a list that holds only the XML declaration.
		EXPECT_TRUE(XKnownCameraCollection::CameraDetailsFileCouldNotBeFound());
		EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n", ReadFile(list));
	}
	// Without a window the question is answered No.
	std::remove(list.c_str());
	// The blank list from the Yes case has just been removed, so the file is missing again, and
	// both toolboxes are gone.
	EXPECT_FALSE(XKnownCameraCollection::CameraDetailsFileCouldNotBeFound());
	EXPECT_FALSE(Exists(list));
}

// A named pipe in the list's place is no list: it is not opened (which would wait
// for a writer). A writer comes after a second, should the pipe be waited on.
TEST_F(LastUsedCamera, APipeInTheListsPlaceIsNoList)
{
	std::filesystem::create_directories(CommonFolder());
	std::string const list = CommonFolder() + "/cameradetails.xml";
	// mkfifo puts a named pipe where the list file is expected.
	ASSERT_EQ(0, ::mkfifo(list.c_str(), 0600));
	std::atomic<bool> done{false};
	std::atomic<int> releases{0};
	std::thread writer([&] {
		// After 100 pauses of 10 ms, about one second, the writer tries a non-blocking write open
		// on each pause. On a FIFO this succeeds only while some reader has it open, so a success
		// would both count as a release and free a reader stuck waiting in open.
		for (int pause = 0; !done; ++pause)
		{
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
			int const fd = pause >= 100 ? ::open(list.c_str(), O_WRONLY | O_NONBLOCK) : -1;
			if (fd >= 0)
			{
				++releases;
				::close(fd);
			}
		}
	});
	AnsweringToolbox toolbox(false);
	// Asking for a maker makes the list load from the pipe. The load must finish without reading
	// the pipe, find no makers, and ask none of the questions asked for a missing file.
	bool const loaded = XKnownCameraCollection::GetInstance().ManufacturerExists("Alpha");
	done = true;
	writer.join();
	// Zero releases means the list never held the pipe open for reading while the writer was
	// trying.
	EXPECT_EQ(0, releases.load());
	EXPECT_FALSE(loaded);
	EXPECT_EQ(0, toolbox.Questions());
}
