#include "Application.h"
#include "UnitTrocelo.h"

int main(int, char* argv[])
{
    TApplication application(argv[0]);
    Application->Initialize();
    Application->CreateForm(FormTrocelo);
    Application->Run();
    return 0;
}
