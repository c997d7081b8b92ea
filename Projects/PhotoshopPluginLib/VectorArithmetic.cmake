# The processor-dispatched vector arithmetic over the platform's vector library.
add_library(vectorarithmetic STATIC
  ${GENERAL}/Utilities/XPlatform/XSIMD.cpp
  ${GENERAL}/Utilities/Mac/MSIMD.cpp
)
target_include_directories(vectorarithmetic PUBLIC ${GENERAL}/Utilities/XPlatform ${GENERAL}/Utilities/Mac)
target_link_libraries(vectorarithmetic PUBLIC foundation PRIVATE platform_accelerate)
