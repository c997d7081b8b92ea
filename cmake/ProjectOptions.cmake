# Flags every target of the project shares.

# Bundles export their entry point only; everything else stays inside.
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

# Float results must be bit-exact: no fused multiply-add contraction.
add_compile_options(-ffp-contract=off)
# The release optimisation, one decision for every target and the only place
# that sets it: the raster, Fourier, lifting and shrinking loops are written for
# the auto-vectoriser, which needs -O3, and their templates compile into every
# caller (the products, their tests and benchmarks), which must therefore be
# built the same way. Neither of the two options below changes a result: square
# roots need not set errno, so that they vectorise too; and no code relies on
# floating-point traps, which lets the compiler turn the clamps of the
# float-to-sample writers and the shrinkers' selects into vector blends.
add_compile_options($<$<CONFIG:Release,RelWithDebInfo>:-O3> -fno-math-errno -fno-trapping-math)
add_compile_options(-Wall -Wextra -Wpedantic)
if(WENDALE_WERROR)
  add_compile_options(-Werror)
endif()

# Boost reports its own failed assertions through our handler (see XException).
# Every translation unit must agree on this, so it is set project-wide.
add_compile_definitions(BOOST_ENABLE_ASSERT_HANDLER)

if(WENDALE_SANITIZE)
  # Sanitizer builds also keep the bounds checks of the hot paths.
  add_compile_definitions(WENDALE_CHECKED_BUILD)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  # Instrumented code builds three times faster at -O1 with line tables only,
  # which is all a sanitizer's stack trace needs (these come last, so they win).
  add_compile_options(-O1 -g1)
  add_link_options(-fsanitize=address,undefined)
endif()

# ThreadSanitizer excludes AddressSanitizer, so it has a build folder of its own;
# CI builds only the targets whose work runs on several threads with it.
option(WENDALE_SANITIZE_THREAD "Build with ThreadSanitizer" OFF)
if(WENDALE_SANITIZE_THREAD)
  if(WENDALE_SANITIZE)
    message(FATAL_ERROR "WENDALE_SANITIZE_THREAD and WENDALE_SANITIZE exclude each other")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -O1 -g1)
  add_link_options(-fsanitize=thread)
endif()

find_package(Threads REQUIRED)
find_package(Boost 1.74 REQUIRED COMPONENTS regex thread)
