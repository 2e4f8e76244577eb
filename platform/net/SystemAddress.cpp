/*
 * Holds an IPv4 endpoint in a sockaddr_in, with the address and port kept in network order,
 * alongside a host-order port copy and a slot index. It parses dotted-quad text with an optional
 * port, writes it back as text, and compares addresses by address and port only. A failed parse
 * leaves the object unchanged.
 */
#include "platform/net/SystemAddress.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
    // Every bit of the address and port set, marking "no system".
    SystemAddress MakeUnassigned()
    {
        SystemAddress address;
        address.SetBinaryAddress(0xFFFFFFFFu);
        address.SetPortHostOrder(0xFFFF);
        return address;
    }

    // Reads "a.b.c.d" into network order; false for anything else.
    bool ParseDottedQuad(const char* text, size_t length, uint32_t* networkOrder)
    {
        // The text may be only the part before a port delimiter, so it is copied into a terminated
        // buffer first. Text as long as the buffer or longer cannot be an address and is refused.
        char buffer[INET_ADDRSTRLEN];
        if (length == 0 || length >= sizeof(buffer))
            return false;
        memcpy(buffer, text, length);
        buffer[length] = 0;
        in_addr parsed;
        if (inet_pton(AF_INET, buffer, &parsed) != 1)
            return false;
        *networkOrder = parsed.s_addr;
        return true;
    }

    // strtoul on its own accepts leading spaces and a sign and stops at the first non-digit. The
    // checks below refuse those, refuse trailing text and refuse values over 65535, so only plain
    // digits pass.
    bool ParsePort(const char* text, uint16_t* port)
    {
        if (*text == 0)
            return false;
        char* end = nullptr;
        unsigned long value = strtoul(text, &end, 10);
        if (*end != 0 || value > 65535 || text[0] == '-' || text[0] == '+' || text[0] == ' ')
            return false;
        *port = static_cast<uint16_t>(value);
        return true;
    }
}

const SystemAddress UNASSIGNED_SYSTEM_ADDRESS = MakeUnassigned();

SystemAddress::SystemAddress()
{
    memset(&address, 0, sizeof(address));
    address.addr4.sin_family = AF_INET;
    debugPort   = 0;
    systemIndex = 0xFFFF;
}

SystemAddress::SystemAddress(const char* host) : SystemAddress()
{
    FromStringExplicitPort(host, 0);
}

SystemAddress::SystemAddress(const char* host, uint16_t port) : SystemAddress()
{
    FromStringExplicitPort(host, port);
}

// Each call writes into the same static buffer, so the returned text is overwritten by the next
// call from any thread.
const char* SystemAddress::ToString(bool writePort, char portDelimiter) const
{
    static char buffer[32];
    ToString(writePort, buffer, sizeof(buffer), portDelimiter);
    return buffer;
}

// snprintf cuts the text to fit destSize. If the address cannot be formatted, the host part is
// empty.
void SystemAddress::ToString(bool writePort, char* dest, size_t destSize, char portDelimiter) const
{
    if (dest == nullptr || destSize == 0)
        return;
    char host[INET_ADDRSTRLEN];
    if (inet_ntop(AF_INET, &address.addr4.sin_addr, host, sizeof(host)) == nullptr)
        host[0] = 0;
    if (writePort)
        snprintf(dest, destSize, "%s%c%u", host, portDelimiter, static_cast<unsigned>(GetPort()));
    else
        snprintf(dest, destSize, "%s", host);
}

// Only the first delimiter splits host from port. With no delimiter, the port is 0. Nothing is
// changed unless both parts parse.
bool SystemAddress::FromString(const char* text, char portDelimiter)
{
    if (text == nullptr)
        return false;
    const char* delimiter = strchr(text, portDelimiter);
    uint32_t binary = 0;
    uint16_t port = 0;
    if (delimiter == nullptr)
    {
        if (!ParseDottedQuad(text, strlen(text), &binary))
            return false;
    }
    else if (!ParseDottedQuad(text, static_cast<size_t>(delimiter - text), &binary) || !ParsePort(delimiter + 1, &port))
        return false;
    SetBinaryAddress(binary);
    SetPortHostOrder(port);
    return true;
}

bool SystemAddress::FromStringExplicitPort(const char* host, uint16_t port)
{
    uint32_t binary = 0;
    if (host == nullptr || !ParseDottedQuad(host, strlen(host), &binary))
        return false;
    SetBinaryAddress(binary);
    SetPortHostOrder(port);
    return true;
}

uint16_t SystemAddress::GetPort() const
{
    return ntohs(address.addr4.sin_port);
}

uint16_t SystemAddress::GetPortNetworkOrder() const
{
    return address.addr4.sin_port;
}

void SystemAddress::SetPortHostOrder(uint16_t port)
{
    address.addr4.sin_port = htons(port);
    debugPort = port;
}

uint32_t SystemAddress::GetBinaryAddress() const
{
    return address.addr4.sin_addr.s_addr;
}

// Also sets the family back to AF_INET.
void SystemAddress::SetBinaryAddress(uint32_t networkOrder)
{
    address.addr4.sin_family      = AF_INET;
    address.addr4.sin_addr.s_addr = networkOrder;
}

bool SystemAddress::IsLoopback() const
{
    return (ntohl(GetBinaryAddress()) >> 24) == 127;
}

void SystemAddress::SetToLoopback()
{
    SetBinaryAddress(htonl(INADDR_LOOPBACK));
}

// systemIndex and debugPort are not compared.
bool SystemAddress::operator==(const SystemAddress& other) const
{
    return GetBinaryAddress() == other.GetBinaryAddress() && GetPortNetworkOrder() == other.GetPortNetworkOrder();
}

// Compares in host order, so addresses sort numerically, then by port.
bool SystemAddress::operator<(const SystemAddress& other) const
{
    if (GetBinaryAddress() != other.GetBinaryAddress())
        return ntohl(GetBinaryAddress()) < ntohl(other.GetBinaryAddress());
    return GetPort() < other.GetPort();
}
