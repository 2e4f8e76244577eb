// tests/net/QueryClient.h
//
// The test's side of the server query on 127.0.0.1: a free UDP port for the
// server's responder, a socket connected to it, and one request with its
// answer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

uint16_t FreeUdpPort();
int      QuerySocket(uint16_t port);   // close() it when done
// One datagram to the query port and its answer (empty after ten tries).
std::vector<uint8_t> Query(int socket, const std::vector<uint8_t>& request);
// The information request, without a challenge.
std::vector<uint8_t> InformationRequest();
bool Holds(const std::vector<uint8_t>& bytes, const std::string& text);
