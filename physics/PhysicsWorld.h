// physics/PhysicsWorld.h
//
// CPhysicsWorld is the Bullet world that CHavok steps: a plain discrete
// dynamics world that can also let go of every action at once, which a world
// reset needs (Bullet offers no way to list them), and that lists the bodies
// that can move (dynamic and keyframed ones), so that the per-step checks
// need not walk the city's fixed collision. CHavok::m_pWorld is one of these.
// Main thread only.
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

    // The bodies in the world that are not fixed.
    btAlignedObjectArray<btRigidBody*>& GetMovingBodies() { return m_nonStaticRigidBodies; }
};
