/*
 * Builds the server table's rows from master-list rule queries or from LAN replies, and tests rows
 * for joinability and identity. Each fill first resets the row to its defaults and then copies
 * only the values its source actually provides.
 */
#include "ui/ServerListRow.h"

#include <cstdio>
#include <cstring>

namespace
{
    // Cut to the field and terminated; a null text leaves the field as it is.
    void CopyField(char* field, size_t size, const char* text)
    {
        if (text)
            std::snprintf(field, size, "%s", text);
    }

    void CopyRuleText(char* field, size_t size, const ServerRuleSource& rules, int server, const char* rule)
    {
        bool isString = false;
        const char* text = rules.m_pfnRuleString(server, rule, &isString);
        // The text is copied only when the query reports a string; otherwise the field keeps its
        // cleared value.
        if (isString)
            CopyField(field, size, text);
    }

    int32_t RuleInt(const ServerRuleSource& rules, int server, const char* rule, int32_t fallback)
    {
        // The flag starts true; when the query clears it, the fallback is returned instead of the
        // value.
        bool isInt = true;
        const int32_t value = rules.m_pfnRuleInt(server, rule, &isInt);
        return isInt ? value : fallback;
    }
}

void ClearServerListRow(ServerListRow& row)
{
    // Texts and filledAt become zero; the counts and the port become -1.
    memset(&row, 0, sizeof(row));
    row.port = -1;
    row.ping = -1;
    row.maxPlayers = -1;
    row.players = -1;
    row.version = -1;
}

void FillServerListRow(ServerListRow& row, const ServerRuleSource& rules, int server, double now)
{
    // Rows are reused across rebuilds, so clearing first stops a missing rule from leaving an
    // older server's value behind.
    ClearServerListRow(row);
    CopyRuleText(row.name, sizeof(row.name), rules, server, "Game name");
    CopyRuleText(row.address, sizeof(row.address), rules, server, "IP");
    row.port = RuleInt(rules, server, "GamePort", -1);
    row.ping = RuleInt(rules, server, "Ping", -1);
    row.maxPlayers = RuleInt(rules, server, "MaxPlayers", -1);
    row.players = RuleInt(rules, server, "Players", -1);
    row.lanRow = 0;
    row.version = RuleInt(rules, server, "Version", -1);
    row.filledAt = now;
    CopyRuleText(row.gameType, sizeof(row.gameType), rules, server, "Game type");
    CopyRuleText(row.gameplayType, sizeof(row.gameplayType), rules, server, "Gameplay type");
    CopyRuleText(row.scoreString, sizeof(row.scoreString), rules, server, "ScoreString");
}

void FillLanServerListRow(ServerListRow& row, const LanServerReply& reply, double now)
{
    ClearServerListRow(row);
    CopyField(row.name, sizeof(row.name), reply.name);
    CopyField(row.address, sizeof(row.address), reply.address);
    row.port = reply.port;
    row.ping = reply.ping;
    row.maxPlayers = reply.maxPlayers;
    row.players = reply.players;
    row.lanRow = 1;
    row.version = reply.version;
    row.filledAt = now;
    // The map goes into gameType and the mode into gameplayType, which are drawn under "Current
    // Map" and "Gameplay Mode".
    CopyField(row.gameType, sizeof(row.gameType), reply.map);
    CopyField(row.gameplayType, sizeof(row.gameplayType), reply.mode);
}

bool IsServerRowFilled(const ServerListRow& row)
{
    // A cleared row fails here because its port is -1; an address starting with a space also
    // fails.
    return row.address[0] != '\0' && row.address[0] != ' ' && row.port > 0 && row.port <= 65535;
}

bool IsSameServer(const ServerListRow& row, const char* address, int32_t port)
{
    // A null address never matches; the comparison is bounded by the field's size.
    return address && row.port == port && strncmp(row.address, address, sizeof(row.address)) == 0;
}
