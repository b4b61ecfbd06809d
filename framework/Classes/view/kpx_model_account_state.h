#pragma once
// What the account screens read of the framework model: the account, the organizer's file system, and
// whether the user is signed in. Null (or false) while the model or its part is missing.

#include <memory>

class KPXAccountModel;
class KPXFileSystem;

std::shared_ptr<KPXAccountModel> KPXCurrentAccount();
std::shared_ptr<KPXFileSystem> KPXCurrentFileSystem();
bool KPXAccountSignedIn();
