/*
 * Road paths are never built: both builders ignore their arguments and return null, and DeletePath
 * does nothing with the pointer it gets.
 */
#include "engine/EntityPath.h"

// The start and target come both as positions and as column and row pairs, and neither is read.
EntityPath* BuildRoadPath(PathKind kind, const D3DXVECTOR3& start, const D3DXVECTOR3& target,
                          float startColumn, float startRow, float targetColumn, float targetRow)
{
    (void)kind;
    (void)start;
    (void)target;
    (void)startColumn;
    (void)startRow;
    (void)targetColumn;
    (void)targetRow;
    return nullptr;
}

EntityPath* BuildRoadPathChecked(PathKind kind, const D3DXVECTOR3& start, const D3DXVECTOR3& target,
                                 float startColumn, float startRow, float targetColumn, float targetRow)
{
    (void)kind;
    (void)start;
    (void)target;
    (void)startColumn;
    (void)startRow;
    (void)targetColumn;
    (void)targetRow;
    return nullptr;
}

// Frees nothing, so the builders' null result can be passed here as it is.
void DeletePath(EntityPath* path)
{
    (void)path;
}
