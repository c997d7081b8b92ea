# Foundation services: exceptions and error texts, product identity, small
# maths and string helpers, platform facts, guarded values, the settings store.
add_library(foundation STATIC
  ${GENERAL}/Utilities/XPlatform/XException.cpp
  ${GENERAL}/Utilities/XPlatform/XExceptionHolder.cpp
  ${GENERAL}/Utilities/XPlatform/XBoostAssertionHandler.cpp
  ${GENERAL}/Utilities/XPlatform/XStringMap.cpp
  ${GENERAL}/Utilities/XPlatform/XStringConversions.cpp
  ${GENERAL}/Utilities/XPlatform/XProductInfo.cpp
  ${GENERAL}/Utilities/XPlatform/XRunSeed.cpp
  ${GENERAL}/Utilities/XPlatform/XUsefulMaths.cpp
  ${GENERAL}/Utilities/XPlatform/XUnitConversions.cpp
  ${GENERAL}/Utilities/XPlatform/XSharedStrings.cpp
  ${GENERAL}/Utilities/Mac/MOSStatusException.cpp
  ${GENERAL}/Utilities/Mac/MStringConversions.cpp
  ${GENERAL}/Utilities/Mac/MSharedLibraryBundleLocator.cpp
  ${GENERAL}/Utilities/Mac/MSystemInformation.cpp
  ${GENERAL}/Utilities/Mac/MWebBrowser.cpp
  ${GENERAL}/DataStorage/XPlatform/XDataHolder.cpp
  ${GENERAL}/DataStorage/XPlatform/XDataHolderUsingMap.cpp
  ${GENERAL}/DataStorage/XPlatform/XDataHolderException.cpp
  ${GENERAL}/DataStorage/XPlatform/XTypeNameMap.cpp
  ${GENERAL}/DataStorage/XPlatform/XSelfDescriber.cpp
  ${GENERAL}/DataStorage/XPlatform/XPathRepresentation.cpp
  ${GENERAL}/DataStorage/XPlatform/XFileHandle.cpp
  ${GENERAL}/DataStorage/XPlatform/XFileIOException.cpp
  ${GENERAL}/DataStorage/XPlatform/XPersistantDataReaderWriterUsingFile.cpp
  ${GENERAL}/DataStorage/Mac/MPathRepresentationForCarbon.cpp
  ${GENERAL}/Threads/XPlatform/XMessageBroadcaster.cpp
)
target_include_directories(foundation PUBLIC
  ${GENERAL}/Utilities/XPlatform
  ${GENERAL}/Utilities/Mac
  ${GENERAL}/DataStorage/XPlatform
  ${GENERAL}/DataStorage/Mac
  ${GENERAL}/Threads/XPlatform
)
target_link_libraries(foundation PUBLIC platform_coreservices platform_corefoundation platform_internetconfig
  platform_loader Boost::headers Boost::regex Boost::thread Threads::Threads)
