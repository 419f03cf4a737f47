/* InstalledHost.c
 *
 * A C host built against an installed tree through kq/kqflat.h alone. */
#include "kq/kqflat.h"
#include <stdio.h>

int main(void)
{
    KQVec3 a = { 1.0f, 2.0f, 3.0f, 0.0f };
    KQVec3 b = { 0.5f, 0.5f, 0.5f, 0.0f };
    Vec3Add(&a, &b);
    if (a.x != 1.5f || KQ_Max(1.0f, 2.0f) != 2.0f)
        return 1;
    printf("C host: ok\n");
    return 0;
}
