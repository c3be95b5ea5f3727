#pragma once
// Values shared by every program of the suite: command kinds, group kinds, folders and the main channel's name.

enum EnumQZCmdMsg
{
    QZCMD_EXIT = 2,
    QZCMD_UPDATE_WIDGET = 4,
    QZCMD_UPDATE_OBJECT_INS = 5,
    QZCMD_START_WIDGET_FAILED = 6,
    QZCMD_WIDGET_WINDOW_OPENED = 7,
    QZCMD_WIDGET_CLOSED = 8,
    QZCMD_THUMBNAIL_UPDATED = 9,
    QZCMD_SHOW_ADD_WIDGET_WINDOW = 10,
    QZCMD_SHOW_MANAGER_WINDOW = 11,
    QZCMD_ADD_WIDGET_BY_LINK = 13,
    QZCMD_SHOW_WIDGET = 14,
    QZCMD_SHOW_OBJECT_INS = 15,
    QZCMD_WIDGET_WINDOW_CLOSED = 16,
    QZCMD_WIDGET_WINDOW_FAILED = 17,
    QZCMD_WIDGET_HOST_ALIVE = 18,
    QZCMD_TERMINATE_WIDGET_HOST = 19,
    QZCMD_CLOSE_WIDGET = 20,
    QZCMD_REMOVE_WIDGET = 21,
    QZCMD_PING_WIDGET_HOST = 22
};

// True for the kinds above; frames of any other kind are dropped by the channels.
inline bool isKnownQZCmdMsg(int kind)
{
    switch (kind) {
    case QZCMD_EXIT: case QZCMD_UPDATE_WIDGET: case QZCMD_UPDATE_OBJECT_INS: case QZCMD_START_WIDGET_FAILED:
    case QZCMD_WIDGET_WINDOW_OPENED: case QZCMD_WIDGET_CLOSED: case QZCMD_THUMBNAIL_UPDATED:
    case QZCMD_SHOW_ADD_WIDGET_WINDOW: case QZCMD_SHOW_MANAGER_WINDOW: case QZCMD_ADD_WIDGET_BY_LINK:
    case QZCMD_SHOW_WIDGET: case QZCMD_SHOW_OBJECT_INS: case QZCMD_WIDGET_WINDOW_CLOSED:
    case QZCMD_WIDGET_WINDOW_FAILED: case QZCMD_WIDGET_HOST_ALIVE: case QZCMD_TERMINATE_WIDGET_HOST:
    case QZCMD_CLOSE_WIDGET: case QZCMD_REMOVE_WIDGET: case QZCMD_PING_WIDGET_HOST:
        return true;
    default:
        return false;
    }
}

enum EnumSystemWidgetGroupType
{
    ESWGT_FAVORITES = 1,
    ESWGT_TAGS = 2,
    ESWGT_RECOMMENDED = 3,
    ESWGT_DESKTOP = 4
};

enum EnumGlobalPath
{
    EGP_ROOT = 0,
    EGP_THUMBNAILS = 1,
    EGP_ERROR_REPORTS = 2,
    EGP_WALLPAPERS = 3,
    EGP_LOGS = 5,
    EGP_DOWNLOAD_TEMP = 8,
    EGP_UPDATE_PACKS = 9
};

// Widget kinds as stored; they match the show callbacks' webWidgetType and embedWidgetType.
enum EnumWidgetKind
{
    EWK_WEB = 1,
    EWK_EMBED = 2,
    EWK_TAG = 3
};

#define DESKTOP_TO_MANAGER_CHANNEL_NAME "qzDesktopToManager"
