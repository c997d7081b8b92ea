# The dialog framework over the windowing toolbox: the dialog base and its
# items, standard alerts, the pointer manager, control anchoring and the
# window-size store. The window descriptions every bundle carries ("General":
# the about box and the error report) are in Resources.
add_library(dialogs STATIC
  ${GENERAL}/Utilities/XPlatform/XDialog.cpp
  ${GENERAL}/Utilities/XPlatform/XDialogItem.cpp
  ${GENERAL}/Utilities/XPlatform/XDialogUtils.cpp
  ${GENERAL}/Utilities/XPlatform/XPointerManager.cpp
  ${GENERAL}/Utilities/Mac/MNIBLoader.cpp
  ${GENERAL}/WindowResize/XPlatform/XDlgAnchor.cpp
  ${GENERAL}/WindowResize/XPlatform/XPhotoshopPluginsSetWindowSize.cpp
  ${GENERAL}/WindowResize/XPlatform/XPhotoshopPluginsStorageForWindowSize.cpp
)
target_include_directories(dialogs PUBLIC
  ${GENERAL}/Utilities/XPlatform
  ${GENERAL}/Utilities/Mac
  ${GENERAL}/WindowResize/XPlatform
)
target_link_libraries(dialogs PUBLIC foundation raster platform_carbon)
set(WENDALE_GENERAL_DESCRIPTIONS ${CMAKE_CURRENT_LIST_DIR}/Resources/General.wdesc.xml
  CACHE INTERNAL "The window descriptions every bundle carries")
