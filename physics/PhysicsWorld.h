// physics/PhysicsWorld.h
//
// CPhysicsWorld is the Bullet world that CHavok steps: a plain discrete
// dynamics world that can also let go of every action at once, which a world
// reset needs (Bullet offers no way to list them). CHavok::m_pWorld is one of
// these. Main thread only.
#pragma once

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>

class CPhysicsWorld : public btDiscreteDynamicsWorld
{
public:
    CPhysicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                  btCollisionConfiguration* configuration)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration)
    {
    }

    // Takes every action out of the world without deleting it.
    void RemoveAllActions() { m_actions.clear(); }
    int  GetNumActions() const { return m_actions.size(); }
};
