/*
 * PluginAPI.h: the filter plug-in protocol between a host application and the
 * filter bundles, as implemented by this project on Linux.
 *
 * A bundle exports one entry point, PluginMain, which the host calls with a
 * selector and a parameter block: the about record for the about selector, the
 * filter record for every other selector. The filter record carries the image
 * facts, the requests the plug-in makes (rectangles, sampling rates, planes),
 * the data the host delivers for them, and the host's callbacks and suites.
 *
 * Conventions:
 *  - Rectangles are half-open {top, left, bottom, right}: the pixels x in
 *    [left, right) and y in [top, bottom). The 16-bit form is Rect, the 32-bit
 *    form VRect; a host that offers big-document data keeps the 32-bit forms in
 *    it, and a plug-in that says it uses 32-bit coordinates works with those.
 *  - A sampling rate is an unsigned 16.16 fixed-point count of full-size pixels
 *    per delivered pixel: 2^(16 - L) at pyramid level L (65536 at level 0).
 *    Rectangles requested at a rate are in the coordinates of that level.
 *  - Samples are 8-bit (0..255) or 16-bit (0..32768) per the image mode.
 *  - Statuses are 0 for success and negative host error codes otherwise.
 *
 * The header is valid C and C++.
 */
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C"
{
#endif

/* Four-character code: WP_FOURCC('E','X','I','F'). */
#define WP_FOURCC(a, b, c, d)                                                                                          \
	((uint32_t)(((uint32_t)(unsigned char)(a) << 24) | ((uint32_t)(unsigned char)(b) << 16) |                          \
				((uint32_t)(unsigned char)(c) << 8) | (uint32_t)(unsigned char)(d)))

	/* ---------------------------------------------------------------- selectors */

	enum {
		kWPSelectorAbout = 0, /* show the about box; the block is an AboutRecord */
		kWPSelectorParameters = 1, /* the user asked for the filter's parameters */
		kWPSelectorPrepare = 2, /* the run is about to start */
		kWPSelectorStart = 3, /* process the image (requests, advance-state, output) */
		kWPSelectorContinue = 4, /* the host delivered the requests made at the end of the last call */
		kWPSelectorFinish = 5 /* the run has ended */
	};

	/* ----------------------------------------------------- results and statuses */

	typedef int16_t WPStatus; /* 0 success, negative host error, see below */

	enum {
		kWPNoError = 0, /* success */
		kWPErrorReported = 1, /* result: an error was shown to the user, or the user aborted */
		kWPUserCancelled = -128, /* result: dialog cancelled; status: the user cancelled */
		kWPOutOfMemory = -108, /* status: the host could not allocate memory */
		kWPBadParameter = -50, /* status: a request the host cannot serve */
		kWPPropertyUnavailable = -1715, /* status: the document has no such property */
		kWPDescriptorTypeMismatch = -1700, /* status: a descriptor value read with the call of another type */
		kWPSuiteNotFound = -1719, /* status: the basic suite knows no suite of that name and version */
		kWPNotSupported = -4, /* status: the host does not offer this operation */
		kWPBadSelector = -30100 /* result: the selector is not one of the plug-in's */
	};

	/* -------------------------------------------------------------- image modes */

	enum {
		kWPModeBitmap = 0, /* 1-bit (not supported by the filters) */
		kWPModeGrey = 1, /* 8-bit greyscale, one channel */
		kWPModeIndexed = 2, /* indexed colour (not supported by the filters) */
		kWPModeRGB = 3, /* 8-bit RGB, three channels */
		kWPModeCMYK = 4, /* 8-bit CMYK, four channels */
		kWPModeHSL = 5, /* 8-bit HSL, three channels */
		kWPModeHSB = 6, /* 8-bit HSB, three channels */
		kWPModeMultichannel = 7, /* any number of 8-bit channels */
		kWPModeDuotone = 8, /* duotone (not supported by the filters) */
		kWPModeLab = 9, /* 8-bit Lab, three channels */
		kWPModeGrey16 = 10, /* 16-bit greyscale, one channel */
		kWPModeRGB16 = 11, /* 16-bit RGB, three channels */
		kWPModeLab16 = 12, /* 16-bit Lab, three channels */
		kWPModeCMYK16 = 13 /* 16-bit CMYK, four channels */
	};

	/* The colour planes of an image mode; defaultPlanes for modes without a fixed count. */
	static inline int16_t WPPlaneCountOfMode(int16_t mode, int16_t defaultPlanes)
	{
		switch (mode)
		{
			case kWPModeGrey:
			case kWPModeGrey16:
				return 1;
			case kWPModeRGB:
			case kWPModeHSL:
			case kWPModeHSB:
			case kWPModeLab:
			case kWPModeRGB16:
			case kWPModeLab16:
				return 3;
			case kWPModeCMYK:
			case kWPModeCMYK16:
				return 4;
			default:
				return defaultPlanes;
		}
	}

	/* The name of an image mode in messages ("8-bit greyscale", "16-bit RGB"); NULL for a
	   value that is no mode. */
	static inline char const* WPModeName(int mode)
	{
		switch (mode)
		{
			case kWPModeBitmap:
				return "bitmap";
			case kWPModeGrey:
				return "8-bit greyscale";
			case kWPModeIndexed:
				return "indexed colour";
			case kWPModeRGB:
				return "8-bit RGB";
			case kWPModeCMYK:
				return "8-bit CMYK";
			case kWPModeHSL:
				return "8-bit HSL";
			case kWPModeHSB:
				return "8-bit HSB";
			case kWPModeMultichannel:
				return "multichannel";
			case kWPModeDuotone:
				return "duotone";
			case kWPModeLab:
				return "8-bit Lab";
			case kWPModeGrey16:
				return "16-bit greyscale";
			case kWPModeRGB16:
				return "16-bit RGB";
			case kWPModeLab16:
				return "16-bit Lab";
			case kWPModeCMYK16:
				return "16-bit CMYK";
			default:
				return NULL;
		}
	}

	/* ----------------------------------------------------------- plain records */

#ifndef WENDALE_QUICKDRAW_RECT
#define WENDALE_QUICKDRAW_RECT /* the windowing toolbox (Carbon.h) shares it */
	typedef struct Rect
	{
		int16_t top, left, bottom, right; /* half-open 16-bit rectangle */
	} Rect;
#endif

	typedef struct VRect
	{
		int32_t top, left, bottom, right; /* half-open 32-bit rectangle */
	} VRect;

	typedef struct WPSize16
	{
		int16_t width; /* horizontal extent in pixels */
		int16_t height; /* vertical extent in pixels */
	} WPSize16;

	typedef struct WPSize32
	{
		int32_t width; /* horizontal extent in pixels */
		int32_t height; /* vertical extent in pixels */
	} WPSize32;

	typedef uint32_t WPSamplingRate; /* 16.16 fixed point, 2^(16 - level) */

	enum { kWPRateLevel0 = 65536 }; /* the sampling rate of full size */

	enum { kWPPaddingEdgeReplicate = -1 }; /* input padding: repeat the edge pixels */

	/* A relocatable host block; *handle is the address of its bytes while locked. */
	typedef char** WPHandle;

	/* Opaque host memory block of the buffer suite. */
	typedef struct PSBuffer PSBuffer;

	/* ---------------------------------------------------------------- pixel map */

	/* Interleaved pixels of a rectangle in an image mode; sample k of pixel (x, y)
   lies at baseAddress + (y - top) * rowBytes + (x - left) * columnBytes + k * planeBytes. */
	typedef struct WPPixelMap
	{
		int32_t version; /* always 1 */
		VRect bounds; /* the pixels described */
		int32_t imageMode; /* image mode of the samples, -1 when the map describes nothing */
		int32_t rowBytes; /* byte distance between vertically neighbouring pixels */
		int32_t columnBytes; /* byte distance between horizontally neighbouring pixels */
		int32_t planeBytes; /* byte distance between the channels of one pixel */
		void* baseAddress; /* first sample of the top-left pixel of bounds */
		void* matteMask; /* masking of version 1: always null */
		void* masks; /* masking of version 1: always null */
		int32_t maskPhaseRow; /* masking of version 1: always 0 */
		int32_t maskPhaseColumn; /* masking of version 1: always 0 */
		void* pixelOverlays; /* version 2: always null */
		uint32_t colourManagementOptions; /* version 2: always 0 */
	} WPPixelMap;

	/* ---------------------------------------------------------------- callbacks */

	/* Makes the host commit the output written into the current output request
   and deliver what the record now asks for. 0, kWPUserCancelled or an error. */
	typedef WPStatus (*WPAdvanceStateProc)(void);

	/* Reports progress: done out of total. Called on the host's calling thread. */
	typedef void (*WPProgressProc)(int32_t done, int32_t total);

	/* Answers non-zero when the user asked to cancel. Called on the host's calling thread. */
	typedef uint8_t (*WPAbortProc)(void);

	/* Draws srcRect of an 8-bit pixel map at (dstRow, dstColumn) of the host's
   drawing context (the record's platform data). 0 or an error. */
	typedef WPStatus (*WPDisplayPixelsProc)(WPPixelMap const* source, VRect const* srcRect, int32_t dstRow,
											int32_t dstColumn, void* platformContext);

	/* ------------------------------------------------------------- buffer suite */

	/* Host memory. Calls may come from worker threads, but never two at once. */
	typedef struct WPBufferProcs
	{
		int16_t version; /* 1 */
		WPStatus (*allocate)(uint64_t byteCount, PSBuffer** buffer); /* new block; non-zero status when refused */
		char* (*lock)(PSBuffer* buffer, uint8_t moveHigh); /* address of its bytes; locks nest */
		void (*unlock)(PSBuffer* buffer); /* undoes one lock */
		void (*release)(PSBuffer* buffer); /* frees the block */
	} WPBufferProcs;

	/* ------------------------------------------------------------- handle suite */

	typedef struct WPHandleProcs
	{
		int16_t version; /* 1 */
		char* (*lock)(WPHandle handle, uint8_t moveHigh); /* address of the handle's bytes; locks nest */
		void (*unlock)(WPHandle handle); /* undoes one lock */
		int64_t (*getSize)(WPHandle handle); /* byte count of the handle */
		void (*dispose)(WPHandle handle); /* frees the handle */
	} WPHandleProcs;

	/* ----------------------------------------------------------- property suite */

#define kWPPropertyEXIF WP_FOURCC('E', 'X', 'I', 'F') /* TIFF-structured EXIF block of the document */

	typedef struct WPPropertyProcs
	{
		int16_t version; /* 1 */
		/* A document property by signature, key and index: small values in
       *simpleValue, blocks in a new handle in *complexValue that the caller disposes. */
		WPStatus (*getProperty)(uint32_t signature, uint32_t key, int32_t index, intptr_t* simpleValue,
								WPHandle* complexValue);
	} WPPropertyProcs;

	/* --------------------------------------------------------- descriptor suite */

	typedef uint32_t WPDescriptorKey; /* four-character key of a value */
	typedef uint32_t WPDescriptorType; /* type of a value, below */

#define kWPDescriptorInteger WP_FOURCC('i', 'n', 't', 'g') /* signed 32-bit integer */
#define kWPDescriptorFloat WP_FOURCC('f', 'l', 'o', 't') /* double-precision float */
#define kWPDescriptorString WP_FOURCC('s', 't', 'r', 'g') /* length-prefixed string, at most 255 bytes */
#define kWPDescriptorBoolean WP_FOURCC('b', 'o', 'o', 'l') /* boolean */

	typedef struct WPWriteDescriptor* WPWriteToken; /* a descriptor being written */
	typedef struct WPReadDescriptor* WPReadToken; /* a descriptor being read */

	typedef struct WPWriteDescriptorProcs
	{
		int16_t version; /* 1 */
		WPWriteToken (*open)(void); /* starts a new descriptor */
		WPStatus (*close)(WPWriteToken token, WPHandle* descriptor); /* ends it: a new descriptor handle */
		WPStatus (*putInteger)(WPWriteToken token, WPDescriptorKey key, int32_t value); /* integer value */
		WPStatus (*putFloat)(WPWriteToken token, WPDescriptorKey key, double value); /* float value */
		WPStatus (*putString)(WPWriteToken token, WPDescriptorKey key,
							  unsigned char const* lengthPrefixed); /* byte 0 = length */
		WPStatus (*putBoolean)(WPWriteToken token, WPDescriptorKey key, uint8_t value); /* boolean value */
	} WPWriteDescriptorProcs;

	typedef struct WPReadDescriptorProcs
	{
		int16_t version; /* 1 */
		/* Starts reading a descriptor handle; keyList (zero-terminated) or null for every key. */
		WPReadToken (*open)(WPHandle descriptor, WPDescriptorKey const* keyList);
		/* Ends reading: 0, or the first error met while reading. */
		WPStatus (*close)(WPReadToken token);
		/* Moves to the next value: its key, type and flags; 0 when there is none left. */
		uint8_t (*getKey)(WPReadToken token, WPDescriptorKey* key, WPDescriptorType* type, int32_t* flags);
		WPStatus (*getInteger)(WPReadToken token, int32_t* value); /* the current value as integer */
		WPStatus (*getFloat)(WPReadToken token, double* value); /* the current value as float */
		WPStatus (*getString)(WPReadToken token, unsigned char lengthPrefixed[256]); /* the current value as string */
		WPStatus (*getBoolean)(WPReadToken token, uint8_t* value); /* the current value as boolean */
	} WPReadDescriptorProcs;

	enum {
		kWPPlayWithoutDialog = 0, /* play information: replay silently (dialog optional) */
		kWPPlayWithDialog = 1, /* play information: show the dialog */
		kWPPlaySilent = 2 /* play information: replay silently */
	};

	enum { kWPRecordDialogOptional = 0 }; /* record information: a recorded step whose dialog is optional */

	/* Scripting parameters of a filter call. */
	typedef struct WPDescriptorParameters
	{
		int16_t version; /* 1 */
		int16_t playInfo; /* kWPPlay...: whether the host wants the dialog */
		int16_t recordInfo; /* written by the plug-in when it stores a descriptor */
		WPHandle descriptor; /* the descriptor of this call, or null */
		WPWriteDescriptorProcs* writeProcs; /* makes descriptors */
		WPReadDescriptorProcs* readProcs; /* reads descriptors */
	} WPDescriptorParameters;

	/* ------------------------------------------------ basic suite and file list */

	/* Named suites, acquired and released in pairs. */
	typedef struct WPBasicSuite
	{
		/* The suite of that name and version in *suite; kWPSuiteNotFound when unknown. */
		WPStatus (*acquireSuite)(char const* name, int32_t version, void const** suite);
		/* Ends one acquisition. */
		WPStatus (*releaseSuite)(char const* name, int32_t version);
	} WPBasicSuite;

#define kWPFileListSuiteName "Wendale Host File List Suite"
#define kWPFileListSuiteVersion 4

	typedef struct WPFileListSuite
	{
		WPStatus (*listFiles)(void); /* not used by the filters; answers kWPNotSupported */
		WPStatus (*listFolders)(void); /* not used by the filters; answers kWPNotSupported */
		WPStatus (*chooseFile)(void); /* not used by the filters; answers kWPNotSupported */
		WPStatus (*browseURL)(char const* address); /* opens a web address in the user's browser */
	} WPFileListSuite;

#define kWPMessageSuiteName "Wendale Host Message Suite"
#define kWPMessageSuiteVersion 1

	/* Notes for the user about a run without the dialog, for example what a filter
   decided in the user's place. Called on the host's calling thread during a call. */
	typedef struct WPMessageSuite
	{
		/* Shows one line of UTF-8 text without a line break; a command-line host
       prints it on standard error. 0, or kWPBadParameter for a null text. */
		WPStatus (*showMessage)(char const* text);
	} WPMessageSuite;

	/* ---------------------------------------------------------------- records */

	/* The 32-bit coordinates of a host that handles large documents. */
	typedef struct WPBigDocumentData
	{
		int32_t pluginUsing32BitCoordinates; /* the plug-in writes 1 when it works with the fields below */
		WPSize32 imageSize; /* whole image */
		VRect filterRect; /* area to filter */
		VRect inRect; /* input request, at the input rate's level */
		VRect outRect; /* output request, full size */
		VRect maskRect; /* selection request, at the mask rate's level */
	} WPBigDocumentData;

	/* The block of the about selector. */
	typedef struct AboutRecord
	{
		void* platformData; /* the host's drawing context */
		WPBasicSuite* basicSuite; /* named suites */
	} AboutRecord;

	/* The block of every other selector. */
	typedef struct FilterRecord
	{
		WPAbortProc abortProc; /* asks whether the user cancelled */
		WPProgressProc progressProc; /* reports progress */
		WPDescriptorParameters* descriptorParameters; /* scripting parameters, null when the host has none */
		WPSize16 imageSize; /* whole image */
		int16_t planes; /* planes of the image: colour and extra channels */
		Rect filterRect; /* area to filter: the selection's bounds or the whole image */
		Rect inRect; /* input request, at the input rate's level */
		int16_t inLoPlane; /* first plane of the input request */
		int16_t inHiPlane; /* last plane of the input request */
		Rect outRect; /* output request, full size */
		int16_t outLoPlane; /* first plane of the output request */
		int16_t outHiPlane; /* last plane of the output request */
		void* inData; /* delivered input, null when none */
		int32_t inRowBytes; /* byte distance between input rows */
		void* outData; /* delivered output, to be written */
		int32_t outRowBytes; /* byte distance between output rows */
		int16_t imageMode; /* kWPMode... of the image */
		WPSamplingRate inputRate; /* input sampling rate */
		WPSamplingRate maskRate; /* selection sampling rate */
		Rect maskRect; /* selection request, at the mask rate's level */
		void* maskData; /* delivered selection, one byte 0..255 per pixel; null without a selection */
		int32_t maskRowBytes; /* byte distance between selection rows */
		uint8_t hostSupportsPadding; /* non-zero when inputPadding is honoured */
		int16_t inputPadding; /* fill of input outside the image: kWPPaddingEdgeReplicate */
		int32_t inColumnBytes; /* byte distance between input pixels, 0 when not filled */
		int32_t inPlaneBytes; /* byte distance between input planes, 0 when not filled */
		int32_t outColumnBytes; /* byte distance between output pixels, 0 when not filled */
		int32_t outPlaneBytes; /* byte distance between output planes, 0 when not filled */
		int16_t inLayerPlanes; /* colour planes of a layer */
		int16_t inNonLayerPlanes; /* colour planes of a flat image */
		WPAdvanceStateProc advanceState; /* commits output and delivers the requests */
		WPBufferProcs* bufferProcs; /* host memory */
		WPHandleProcs* handleProcs; /* host handles */
		WPPropertyProcs* propertyProcs; /* document properties */
		WPDisplayPixelsProc displayPixels; /* draws pixels into the host's context, null when unavailable */
		void* platformData; /* the host's drawing context */
		WPBasicSuite* basicSuite; /* named suites */
		WPBigDocumentData* bigDocumentData; /* 32-bit coordinates, null when the host has none */
		uint32_t hostSignature; /* four-character code of the host, 0 when unknown */
		uint8_t haveMask; /* non-zero when the document has a selection mask */
	} FilterRecord;

	/* ------------------------------------------------------------ entry point */

#if defined(__GNUC__)
#define WP_EXPORT __attribute__((visibility("default")))
#else
#define WP_EXPORT
#endif

	/* The entry point of every bundle, exported under this unmangled name. The
   record is an AboutRecord for kWPSelectorAbout. data is not used. */
	typedef void (*WPEntryPoint)(short selector, FilterRecord* record, long* data, short* result);

	WP_EXPORT void PluginMain(short selector, FilterRecord* record, long* data, short* result);

#define kWPEntryPointName "PluginMain"

#ifdef __cplusplus
}
#endif
