// The gang order panel's rules: area half sizes stay within 10..200, the
// territory text bounds the owner before it takes a gang's colour, and the
// right button cancels a chosen order.
#include "tests/ui/GUITestSupport.h"

#include "ui/GameHUDServices.h"
#include "ui/GangOrderPanel.h"

TEST(GangOrderPanel, AreaHalfSizesStayBetween10And200)
{
    struct Case { float distance; float half; };
    // The cases fit twice the distance held to 10..200: 4 gives 8, raised to 10; 30 gives 60; 100
    // gives exactly 200; 5000 is cut to 200.
    const Case kCases[] = { { 0.0f, 10.0f }, { 4.0f, 10.0f }, { 30.0f, 60.0f }, { 100.0f, 200.0f }, { 5000.0f, 200.0f } };
    for (const Case& c : kCases)
        EXPECT_FLOAT_EQ(GangAreaHalfSize(c.distance), c.half) << c.distance;
    // Every order below kGangOrders is checked, so an order added to or dropped from the area set
    // fails here.
    for (int order = 0; order < kGangOrders; ++order)
        EXPECT_EQ(IsAreaOrder(order), order == 3 || order == 4 || order == 7 || order == 8 || order == 9) << order;
}

TEST(GangOrderPanel, TheTerritoryTextNamesTheOwnerAndBoundsItsColour)
{
    struct Case { int owner; int local; bool basement; const char* starts; D3DCOLOR colour; };
    const Case kCases[] = {
        { -1, 0, false, "Unclaimed territory!", 0xFFFFFFFF },
        { 0, 0, false, "Your gang currently controls", 0xFF60A1DD },
        { 1, 0, false, "Your gang doesn't control", 0xFFDEC662 },
        { 6, 0, false, "Your gang doesn't control", 0xFFFFFFFF },   // a gang without a colour of its own
        { 200, 0, false, "Your gang doesn't control", 0xFFFFFFFF },
        { 2, 0, true, "Right-Click to order gangsters", 0xFFFFFFFF },
    };
    for (const Case& c : kCases)
    {
        // Zero is no case's expected colour, so each case passes only if TerritoryText writes the
        // colour.
        D3DCOLOR colour = 0;
        const std::string text = TerritoryText(c.owner, c.local, c.basement, &colour);
        // rfind from position 0 can only match at 0, so this is a starts-with test on the text.
        EXPECT_EQ(text.rfind(c.starts, 0), 0u) << c.owner << ": " << text;
        EXPECT_EQ(colour, c.colour) << c.owner;
    }
}

class GangOrderPanelInput : public GUITest
{
};

TEST_F(GangOrderPanelInput, TheRightButtonCancelsTheOrder)
{
    // Static, so the lambda below reads it without capturing anything.
    static bool right = false;
    g_GameHUDServices.m_pfnIsRightButtonHeld = [] { return right; };
    g_GameHUDServices.m_pfnBuildingUnderCursor = [] { return -1; };
    g_iGangOrder = 4;
    g_iGangPanelAlpha = 150;
    TestMouse::cursor = POINT{ 600, 300 };
    RenderGangOrderPanel(Gui(), 0);
    // A first pass with the right button up leaves order 4, an area order, as chosen.
    EXPECT_EQ(g_iGangOrder, 4);
    right = true;
    RenderGangOrderPanel(Gui(), 0);
    EXPECT_EQ(g_iGangOrder, -1);
    // Reset and restore the game's hooks so later tests neither see the button held nor call this
    // test's lambdas.
    right = false;
    g_GameHUDServices = kGameHUDServices;
}
