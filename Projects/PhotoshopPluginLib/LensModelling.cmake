# Lens modelling: the defocus parameters first (the host layer sizes tiles from
# them); the optical models, filters and camera data follow.
set(FOURIER_CONVOLUTION ${GENERAL}/ImageProcessing/FourierConvolution)
add_library(otfparameters STATIC
  ${FOURIER_CONVOLUTION}/XPlatform/XOTFParameters.cpp
)
target_include_directories(otfparameters PUBLIC ${FOURIER_CONVOLUTION}/XPlatform)
target_link_libraries(otfparameters PUBLIC foundation)
