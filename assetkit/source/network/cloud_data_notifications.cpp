/*
 * Unhooks a dying receiver from its connection, so the connection keeps no pointer to it.
 */
#include "assetkit/source/network/cloud_data_notifications.h"

#include "assetkit/source/network/cloud_data_connection.h"

namespace assetra::mui::cloud {

CloudDataNotifications::~CloudDataNotifications() {
    if (mConnection) mConnection->mNotifications = nullptr;
}

}  // namespace assetra::mui::cloud
