#pragma once
// The cloud storage in use against the quota as the account screens print it: megabytes while less than one
// gigabyte is used, gigabytes to one decimal otherwise; the quota always in gigabytes to one decimal.

#include <string>

// `used` and `quota` in gigabytes, as the quota service reports them. `megabytesFormat` and `gigabytesFormat`
// take two objects: the amount used, then the quota.
std::string KPXStorageAmountText(float used, float quota, const std::string& megabytesFormat,
                                 const std::string& gigabytesFormat);
