#pragma once
// Quick checks of the device's network, answered from the system's network interfaces.

class KPXNetwork {
public:
    // A local network is up: an interface other than the loopback that is up and has an IPv4 address
    // (the desktop's network stands where the device's Wi-Fi interface would).
    static bool wiFiAvailable();
    // Some interface other than the loopback is up, running and has an IPv4 or IPv6 address, so
    // addresses beyond the device can be reached without first making a connection.
    static bool connectedToNetwork();
};
