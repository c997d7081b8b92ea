# The algorithm base of the filters that work with a defocus OTF: tile sizes,
# working levels, the cached OTF filter and the overlapping tiling.
add_library(otfalgorithm STATIC ${GENERAL}/PhotoShop/XPlatform/XPSAlgorithmThatUsesAnOTF.cpp)
target_include_directories(otfalgorithm PUBLIC ${GENERAL}/PhotoShop/XPlatform)
target_link_libraries(otfalgorithm PUBLIC lensmodelling cameradata hostlayer)
