#include "engine/DevilInterface.h"

CDevilInterface::CDevilInterface()
    : m_ImageName(0xFFFFFFFFu), m_Result(false)
{
}

CDevilInterface::~CDevilInterface()
{
}

void CDevilInterface::Init()
{
}

void CDevilInterface::ConvertGangSymbol()
{
}
