# Foundation services: exceptions and error texts, product identity, small
# maths and string helpers, platform facts, guarded values, the settings store.
add_library(foundation STATIC
  ${GENERAL}/Utilities/XPlatform/XException.cpp
  ${GENERAL}/Utilities/XPlatform/XExceptionHolder.cpp
  ${GENERAL}/Utilities/XPlatform/XBoostAssertionHandler.cpp
  ${GENERAL}/Utilities/XPlatform/XStringMap.cpp
  ${GENERAL}/Utilities/XPlatform/XStringConversions.cpp
  ${GENERAL}/Utilities/XPlatform/XProductInfo.cpp
  ${GENERAL}/Utilities/XPlatform/XUsefulMaths.cpp
  ${GENERAL}/Utilities/XPlatform/XUnitConversions.cpp
  ${GENERAL}/Utilities/Mac/MOSStatusException.cpp
)
target_include_directories(foundation PUBLIC
  ${GENERAL}/Utilities/XPlatform
  ${GENERAL}/Utilities/Mac
)
target_link_libraries(foundation PUBLIC platform_coreservices Boost::headers Boost::regex Boost::thread Threads::Threads)
