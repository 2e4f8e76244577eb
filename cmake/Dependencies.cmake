# Every library the program links. scripts/setup installs them all from Debian.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(DEVIL REQUIRED IMPORTED_TARGET IL ILU)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2 fontconfig)
pkg_check_modules(ENET REQUIRED IMPORTED_TARGET libenet)
pkg_check_modules(LZ4 REQUIRED IMPORTED_TARGET liblz4)
pkg_check_modules(TINYXML REQUIRED IMPORTED_TARGET tinyxml)
pkg_check_modules(CLIPPER REQUIRED IMPORTED_TARGET polyclipping)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(AV REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libavutil)

find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
find_library(RECAST_LIB Recast REQUIRED)
find_library(DETOUR_LIB Detour REQUIRED)
find_library(DETOUR_CROWD_LIB DetourCrowd REQUIRED)
find_library(DETOUR_TILECACHE_LIB DetourTileCache REQUIRED)
find_library(DEBUGUTILS_LIB DebugUtils REQUIRED)
add_library(skarnhold_recast INTERFACE)
target_include_directories(skarnhold_recast SYSTEM INTERFACE ${RECAST_INCLUDE_DIR})
target_link_libraries(skarnhold_recast INTERFACE ${DEBUGUTILS_LIB} ${DETOUR_CROWD_LIB}
    ${DETOUR_TILECACHE_LIB} ${DETOUR_LIB} ${RECAST_LIB})

find_path(NOISE_INCLUDE_DIR noise.h PATH_SUFFIXES libnoise REQUIRED)
find_library(NOISE_LIB noise REQUIRED)
add_library(skarnhold_noise INTERFACE)
target_include_directories(skarnhold_noise SYSTEM INTERFACE ${NOISE_INCLUDE_DIR})
target_link_libraries(skarnhold_noise INTERFACE ${NOISE_LIB})

set(SKARNHOLD_PLATFORM_LIBS PkgConfig::SDL2 PkgConfig::DEVIL PkgConfig::EPOXY PkgConfig::OPENAL
    PkgConfig::FREETYPE PkgConfig::ENET PkgConfig::TINYXML PkgConfig::AV Threads::Threads ${CMAKE_DL_LIBS})
